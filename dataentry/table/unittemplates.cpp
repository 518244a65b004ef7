/*
 * Turns unit templates into unit text and conversion factors. ExpandUnitTemplate replaces each
 * force or length code with a slot's name for a unit system. UnitConversionFactor splits a
 * template at its slash and divides the numerator's TemplateFactor by the denominator's, both
 * built from the slots' factors. ConvertValue multiplies by such a factor and returns the shortest
 * decimal within a round-off tolerance of the product.
 */
#include "table/unittemplates.h"

#include "util/hvlstring.h"
#include "util/numtext.h"

#include <cmath>

namespace ColumnTypes {

namespace {

struct Slot {
    long double factor;
    const char* names[3];  // English, SI, no unit names
};

// The code tables and the digit switches below address slots by index, so a row's position must
// not change.
const Slot kSlots[10] = {
    {kLbsPerKN, {"lbs", "kN", "F"}},            // 0 F0, F
    {kKipsPerKN, {"kips", "kN", "F"}},          // 1 F1
    {kTonsPerKN, {"tons", "kN", "F"}},          // 2 F2
    {kInPerM, {"in", "m", "L"}},                // 3 L0, L
    {kInPerMm, {"in", "mm", "L"}},              // 4 L1
    {kFtPerM, {"ft", "m", "L"}},                // 5 L2
    {kLbSec2InPerMg, {"lb-sec2/in", "Mg", "M"}},  // 6 F4
    {kSecPerSec, {"sec", "sec", "T"}},          // 7 F5
    {kRadPerRad, {"rad", "rad", "L"}},          // 8 L3
    {kSlugPerMg, {"slug", "Mg", "F"}},          // 9 F6
};

struct Code {
    const char* code;
    int slot;
};

// Two-character codes before the bare letters.
const Code kExpandOrder[] = {{"F2", 2}, {"F1", 1}, {"F4", 6}, {"F5", 7}, {"F6", 9}, {"F", 0},
                             {"L3", 8}, {"L2", 5}, {"L1", 4}, {"L", 3}};

// Clamps the system into 0..2: below 1 gives 0, above 3 gives 2, and 2 gives 1.
int SystemIndex(int unitSystem)
{
    if (unitSystem < 1) return 0;
    if (unitSystem > 3) return 2;
    return unitSystem - 1;
}

// Slot of the digit after F; -1 for any other character, such as '3' or a missing digit.
int ForceSlot(QChar digit)
{
    switch (digit.unicode()) {
    case '0': return 0;
    case '1': return 1;
    case '2': return 2;
    case '4': return 6;
    case '5': return 7;
    case '6': return 9;
    default: return -1;
    }
}

int LengthSlot(QChar digit)
{
    switch (digit.unicode()) {
    case '0': return 3;
    case '1': return 4;
    case '2': return 5;
    case '3': return 8;
    default: return -1;
    }
}

// Any exponent of 0 or less gives 1.
long double IntPower(long double base, int exponent)
{
    long double r = 1.0L;
    for (int i = 0; i < exponent; ++i) r *= base;
    return r;
}

}  // namespace

// Longer codes are replaced before bare letters, so "F2" is not read as "F" followed by "2". With
// system 2, "F2/L" becomes "kN/m".
QString ExpandUnitTemplate(const QString& unitTemplate, int unitSystem)
{
    const int s = SystemIndex(unitSystem);
    QString text = unitTemplate;
    for (const Code& c : kExpandOrder)
        text = HvlString::ReplaceAll(text, QLatin1String(c.code), QLatin1String(kSlots[c.slot].names[s]));
    return text;
}

long double TemplateFactor(const QString& side)
{
    using HvlString::CharAt;
    QString text = side;

    long double forceFactor = 1.0L;
    int forceExponent = 0;
    // CharAt counts from 1, while insert counts from 0: a bare "F" becomes "F0" before its slot is
    // looked up.
    if (CharAt(text, 1) == QLatin1Char('F')) {
        if (ForceSlot(CharAt(text, 2)) < 0) text.insert(1, QLatin1Char('0'));
        forceFactor = kSlots[ForceSlot(CharAt(text, 2))].factor;
        if (CharAt(text, 3) == QLatin1Char('^')) {
            // The digit after '^' is the exponent, so "F1^2" gives the factor of slot 1 squared.
            forceExponent = NumText::StrToInt(text.mid(3, 1));
            text = HvlString::CopyFrom(text, 6);
        } else {
            forceExponent = 1;
            text = HvlString::CopyFrom(text, 4);
        }
    }

    long double lengthFactor = 1.0L;
    int lengthExponent = 0;
    if (CharAt(text, 1) == QLatin1Char('L')) {
        if (LengthSlot(CharAt(text, 2)) < 0) text.insert(1, QLatin1Char('0'));
        lengthFactor = kSlots[LengthSlot(CharAt(text, 2))].factor;
        // "L" alone (or "L0") has exponent 1; "L^2" becomes "L0^2" with exponent 2.
        lengthExponent = text.size() >= 3 ? NumText::StrToInt(text.mid(3, 1)) : 1;
    }

    return IntPower(forceFactor, forceExponent) * IntPower(lengthFactor, lengthExponent);
}

long double UnitConversionFactor(int from, int to, const QString& unitTemplate)
{
    int direction = 0;
    if (from == 1 && to == 2) direction = -1;
    if (from == 2 && to == 1) direction = +1;
    // Only conversions between systems 1 and 2 scale; any other pair, the same system included,
    // gives 1.
    if (direction == 0) return 1.0L;

    const qsizetype slash = unitTemplate.indexOf(QLatin1Char('/'));
    const QString numerator = slash < 0 ? unitTemplate : unitTemplate.left(slash);
    const QString denominator = slash < 0 ? QString() : unitTemplate.mid(slash + 1);
    const long double ratio = TemplateFactor(numerator) / TemplateFactor(denominator);
    return direction > 0 ? ratio : 1.0L / ratio;
}

long double ConvertValue(long double value, long double factor)
{
    const long double product = value * factor;
    // Unchanged when the factor is 1 or the product is zero, infinite or NaN.
    if (factor == 1.0L || product == 0.0L || !std::isfinite(product)) return product;
    constexpr int kDigits = 15;
    const long double size = std::fabs(product);
    // The tolerance of a decimal of p significant digits.
    const auto tolerance = [size](int p) { return kConversionRoundOff * size * (1.0L + (kDigits - p) / 100.0L); };
    const auto decimal = [product](int p) { return NumText::StrToFloat(NumText::FloatToStrGeneral(product, p)); };
    // The nearest decimal of 15 digits is nearer than any shorter one: when it lies beyond the
    // largest tolerance, none is near.
    if (std::fabs(decimal(kDigits) - product) > tolerance(1)) return product;
    // Tries 1 to 15 digits, and the tolerance shrinks as digits grow, so the shortest decimal
    // close enough wins.
    for (int p = 1; p <= kDigits; ++p) {
        const long double d = decimal(p);
        if (std::fabs(d - product) <= tolerance(p)) return d;
    }
    return product;
}

}  // namespace ColumnTypes
