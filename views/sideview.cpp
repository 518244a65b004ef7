// Side views of the foundation: see sideview.h.
#include "sideview.h"

#include "ampplot.h"
#include "dataunit.h"
#include "project.h"
#include "projecttables.h"
#include "topview.h"
#include "util/messages.h"
#include "util/numtext.h"
#include "viewprint.h"

#include <QPainter>
#include <QPolygon>
#include <QPrinter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Message raised by BuildOutlines when reading the pile tables throws EListError; it replaces the
// list error shown to the user.
const QString kNoSections = QStringLiteral("One or more Pile Types does not have any sections");

long double Float(TGridTable* table, int column, int row) { return table->Cell(column, row)->GetAsFloat(); }

// Adds the first min(rows, RowCount()) cells of the column, so a rows count past the table's end
// is cut to its end, and zero or negative rows give 0.
long double ColumnSum(TGridTable* table, int column, int rows)
{
    long double sum = 0;
    for (int i = 0; i < std::min(rows, table->RowCount()); ++i) sum += Float(table, column, i);
    return sum;
}

QString SecondLine(long double vs, long double poisson)
{
    return QStringLiteral("Shear Wave Velocity= ") + SideView::PlainNumber(vs) + QStringLiteral("; Poissons Ratio= ") +
           SideView::PlainNumber(poisson);
}

QString DepthLine(long double top, long double bottom, int layer)
{
    return QStringLiteral("depth= ") + SideView::PlainNumber(top) + QStringLiteral(" - ") +
           SideView::PlainNumber(bottom) + QStringLiteral("; Layer ") + QString::number(layer);
}

// The two texts of one layer.
void AddLayerTexts(TSideDrawing& drawing, long double textDepth, long double top, long double bottom, int layer,
                   long double vs, long double poisson)
{
    // The depth line goes at TextLines 0 and the wave velocity and Poisson line at TextLines 1, so
    // TextPlaces draws the second one font height lower. Both share depth and offset, so
    // PlaceTexts moves them as one block.
    drawing.Texts.push_back({textDepth, 0, 0, DepthLine(top, bottom, layer), layer, false});
    drawing.Texts.push_back({textDepth, 1, 0, SecondLine(vs, poisson), layer, true});
}

}  // namespace

namespace SideView {

// A stratum footing has its base depth stored in the data. Other footings have their base at the
// sum of the D1 layer thicknesses in column 0, e.g. layers 1.5 and 2 give a base at 3.5.
long double FootingBase(const TProgramData& data)
{
    if (FoundationCodeOf(data.FoundationWord) == 3) return data.BaseDepth;
    TGridTable* d1 = data.Tables().D1;
    return ColumnSum(d1, 0, d1->RowCount());
}

// Any other word, including an empty one, counts as code 1.
int FoundationCodeOf(const QString& word)
{
    if (word == QLatin1String("MULTILAYER")) return 4;
    if (word == QLatin1String("PILE")) return 2;
    if (word == QLatin1String("STRATUM")) return 3;
    return 1;
}

// Writes FoundationCode and LayerDepthTotal back into the data as a side effect. It returns
// current unchanged when D has no rows or no outline was made, so an earlier window survives.
TSideWindow BuildOutlines(TProgramData& data, Plane plane, std::vector<PileOutline>& outlines,
                          const TSideWindow& current)
{
    outlines.clear();
    TProjectTables& t = data.Tables();
    // A window without span (nothing was there to draw) is built again from the data.
    if (t.D->RowCount() == 0) return current;
    const int code = FoundationCodeOf(data.FoundationWord);
    data.FoundationCode = code;
    data.LayerDepthTotal = 0;
    if (code == 2) data.LayerDepthTotal = ColumnSum(t.PileData, 0, t.PileData->RowCount());
    if (code == 4) data.LayerDepthTotal = ColumnSum(t.MultiElement, 0, t.MultiElement->RowCount());

    // Piles give one outline per Pilecoord row; the footing and shaft cases give exactly one.
    const int n = code == 2 ? t.Pilecoord->RowCount() : 1;
    try {
        for (int i = 0; i < n; ++i) {
            long double c = 0, theta = 0, b = 0, length = 0, head = 0;
            if (code == 2) {
                // The pile's position across the view is column 0 of Pilecoord in the XZ plane and
                // column 1 in the YZ plane.
                c = Float(t.Pilecoord, plane == Plane::XZ ? 0 : 1, i);
                const int batterPlane = t.Pilecoord->Cell(3, i)->GetAsInteger();
                // A batter leans the pile only when column 3 names this view's plane (1 for XZ, 2
                // for YZ); otherwise it is drawn vertical. Degrees become radians with 3.1415 for
                // pi.
                if (batterPlane == (plane == Plane::XZ ? 1 : 2)) theta = Float(t.Pilecoord, 2, i) * 3.1415L / 180;
                // Every pile is drawn with the same width, twice column 1 of the first PileData
                // row.
                b = 2 * Float(t.PileData, 1, 0);
                length = data.LayerDepthTotal;
            } else if (code == 4) {
                // The shaft stands about the vertical axis like the footing.
                c = 0;
                b = 2 * Float(t.MultiElement, 1, 0);
                // The shaft length sums only as many MultiElement rows as D has rows.
                length = ColumnSum(t.MultiElement, 0, t.D->RowCount());
            } else {
                // The block is Zc high whatever its shape, its base at its depth of embedment
                // below the ground line (depth 0).
                b = data.ShapeCode == 1 ? 2 * data.Radius : data.WidthY;
                length = data.Zc;
                // With a base at 3 and Zc 2 the block runs from depth 1 to depth 3.
                head = FootingBase(data) - data.Zc;
            }
            // For a pile of length 20 leaning 10 degrees, dx is about 3.47 and dz about 19.70, so
            // the tip shifts sideways and rises slightly.
            const long double dx = length * std::sin(theta), dz = length * std::cos(theta);
            PileOutline o;
            o.HeadLeft = {c - b / 2, head};
            o.HeadRight = {c + b / 2, head};
            o.TipLeft = {c - b / 2 + dx, head + dz};
            o.TipRight = {c + b / 2 + dx, head + dz};
            outlines.push_back(o);
        }
    } catch (const EListError&) {
        outlines.clear();
        throw ESideViewError(kNoSections);
    }
    if (outlines.empty()) return current;

    // Starting from zero keeps x 0 and depth 0 inside the window. All later scaling is about zero,
    // so it widens each range only because these bounds straddle zero.
    TSideWindow w{0, 0, 0, 0};
    for (const PileOutline& o : outlines) {
        w.XMin = std::min({w.XMin, o.HeadLeft.X, o.TipLeft.X});
        w.XMax = std::max({w.XMax, o.HeadRight.X, o.TipRight.X});
        w.DepthMin = std::min({w.DepthMin, o.HeadLeft.Depth, o.HeadRight.Depth});
        w.DepthMax = std::max({w.DepthMax, o.TipLeft.Depth, o.TipRight.Depth});
    }
    // Five percent margin on every side, e.g. XMin -2 becomes -2.1.
    w.XMin *= 1.05L;
    w.XMax *= 1.05L;
    w.DepthMin *= 1.05L;
    w.DepthMax *= 1.05L;
    if (code == 1 || code == 3) {
        w.XMin *= 2;
        w.XMax *= 2;
    } else if (code == 4) {
        w.XMin *= 2;
        w.XMax *= 2;
        // The shaft window reaches 5 percent below the total element depth instead of the shaft
        // tip.
        w.DepthMax = 1.05L * data.LayerDepthTotal;
    }
    // The depths hold everything drawn: the ground, every layer, the rock, the footing and the
    // depths of the texts, with room above for the footing's top and below for the texts that
    // stand under the lowest line.
    long double top = 0, bottom = 0;
    for (const PileOutline& o : outlines) {
        top = std::min({top, o.HeadLeft.Depth, o.HeadRight.Depth, o.TipLeft.Depth, o.TipRight.Depth});
        bottom = std::max({bottom, o.HeadLeft.Depth, o.HeadRight.Depth, o.TipLeft.Depth, o.TipRight.Depth});
    }
    const TSideDrawing drawing = LayerDrawing(data);
    for (const TSideDrawing::Line& line : drawing.Lines) {
        top = std::min(top, line.Depth);
        bottom = std::max(bottom, line.Depth);
    }
    for (const TSideDrawing::Text& text : drawing.Texts) {
        top = std::min(top, text.Depth);
        bottom = std::max(bottom, text.Depth);
    }
    const long double span = bottom - top;
    // Footings get 10 percent of the span above and 25 percent below. For top 0 and bottom 10 the
    // depths run from -1 to 12.5.
    if (code == 1 || code == 3) {
        w.DepthMin = top - 0.1L * span;
        w.DepthMax = bottom + 0.25L * span;
    } else {
        // Piles and shafts: their window holds their layers already; only what lies outside
        // it widens it.
        if (top < w.DepthMin) w.DepthMin = top - 0.1L * span;
        if (bottom > w.DepthMax) w.DepthMax = bottom + 0.25L * span;
    }
    return w;
}

// The world range that matches the screen's aspect grows, so the drawing is not stretched. For a
// world 10 wide and 20 deep on a 400 by 400 screen, a is 2 and the X range doubles to 20 wide.
TSideWindow FitWindow(const TSideWindow& world, int width, int height)
{
    TSideWindow v = world;
    if (world.NoDraw() || width <= 0 || height <= 0) return v;
    const long double a = (static_cast<long double>(width) / height) /
                          ((world.XMax - world.XMin) / (world.DepthMax - world.DepthMin));
    if (a >= 1) {
        v.XMin *= a;
        v.XMax *= a;
    } else {
        // Here a is below 1, so dividing enlarges the depth range instead.
        v.DepthMin /= a;
        v.DepthMax /= a;
    }
    return v;
}

// Linear map with depth growing downward like screen y. It yields (0, 0) when there is nothing to
// draw or no area.
QPoint WorldToScreen(const TSideWindow& view, int width, int height, long double x, long double depth)
{
    if (view.NoDraw() || width <= 0 || height <= 0) return {};
    return {int(std::lround(width * (x - view.XMin) / (view.XMax - view.XMin))), DepthToScreen(view, height, depth)};
}

int DepthToScreen(const TSideWindow& view, int height, long double depth)
{
    if (view.NoDraw() || height <= 0) return 0;
    return int(std::lround(height * (depth - view.DepthMin) / (view.DepthMax - view.DepthMin)));
}

// Inverse of WorldToScreen for the mouse readout; unlike it, this does not check NoDraw.
TSidePoint ScreenToWorld(const TSideWindow& view, int width, int height, int px, int py)
{
    if (width <= 0 || height <= 0) return {};
    return {static_cast<long double>(px) / width * (view.XMax - view.XMin) + view.XMin,
            static_cast<long double>(py) / height * (view.DepthMax - view.DepthMin) + view.DepthMin};
}

TSideDrawing LayerDrawing(const TProgramData& data)
{
    TSideDrawing d;
    TProjectTables& t = data.Tables();
    const int code = FoundationCodeOf(data.FoundationWord);
    if (code == 2) {
        // Pile layers: thicknesses from the pile sections, soil from D.
        long double bottom = 0;
        // Only rows present in both tables make layers, since thickness comes from PileData and
        // soil from D.
        const int rows = std::min(t.D->RowCount(), t.PileData->RowCount());
        for (int i = 0; i < rows; ++i) {
            const long double h = Float(t.PileData, 0, i);
            const long double top = bottom;
            bottom += h;
            // The first line is the ground line at depth 0, which Paint hatches.
            if (i == 0) d.Lines.push_back({0, true});
            d.Lines.push_back({bottom, false});
            // The text stands at bottom - 0.95h, i.e. 5 percent below the layer top. A layer from
            // 0 to 10 puts it at depth 0.5.
            AddLayerTexts(d, bottom - 0.95L * h, top, bottom, i + 1, Float(t.D, 0, i), Float(t.D, 2, i));
        }
    } else if (code == 3) {
        const long double ground = 0;
        const long double rock = data.BedrockDepth;
        d.Lines.push_back({ground, true});
        d.Lines.push_back({rock, false});
        // Stratum texts sit 20 pixels below their line; the rock text has layer number 0.
        d.Texts.push_back({ground, 0, 20,
                           QStringLiteral("Layer thickness= ") + PlainNumber(data.BedrockDepth) + QStringLiteral("; Layer 1"),
                           1, false});
        d.Texts.push_back({ground, 1, 20, SecondLine(data.TipVs, data.TipPoisson), 1, true});
        d.Texts.push_back({rock, 0, 20, QStringLiteral("Rock Layer "), 0, false});
    } else if (code == 1) {
        // The side layers from the ground line down to the footing's base; the soil below the
        // base a footing's height further down.
        long double bottom = 0;
        for (int i = 0; i < t.D1->RowCount(); ++i) {
            const long double h = Float(t.D1, 0, i);
            const long double top = bottom;
            bottom += h;
            if (i == 0) d.Lines.push_back({0, true});
            d.Lines.push_back({bottom, false});
            // Side soil data for a footing comes from D1 columns 1 and 3, unlike the D columns 0
            // and 2 used for piles and shafts.
            AddLayerTexts(d, bottom - 0.95L * h, top, bottom, i + 1, Float(t.D1, 1, i), Float(t.D1, 3, i));
        }
        const long double below = FootingBase(data) + data.Zc;
        // A negative offset lifts these texts 20 pixels above their depth, a footing height below
        // the base.
        d.Texts.push_back({below, 0, -20, QStringLiteral("Soil below the tip "), 0, false});
        d.Texts.push_back({below, 1, -20, SecondLine(data.TipVs, data.TipPoisson), 0, true});
    } else {
        long double bottom = 0;
        const int soilRows = t.D->RowCount();
        for (int i = 0; i < t.MultiElement->RowCount(); ++i) {
            const long double h = Float(t.MultiElement, 0, i);
            const long double top = bottom;
            bottom += h;
            if (i == 0) d.Lines.push_back({0, true});
            d.Lines.push_back({bottom, false});
            // Soil rows come first from D, then from Multisoil. With 3 D rows, element 5 (i = 4)
            // reads Multisoil row 1.
            TGridTable* soil = i < soilRows ? t.D : t.Multisoil;
            const int row = i < soilRows ? i : i - soilRows;
            const long double depth = bottom - 0.95L * h;
            if (row < soil->RowCount())
                AddLayerTexts(d, depth, top, bottom, i + 1, Float(soil, 0, row), Float(soil, 2, row));
            else
                d.Texts.push_back({depth, 0, 0, DepthLine(top, bottom, i + 1), i + 1, false});
        }
    }
    return d;
}

QString FixedOneDecimal(long double x)
{
    // QString::number always writes "." whatever the locale.
    QString s = QString::number(static_cast<double>(x), 'f', 1);
    // Small negatives such as -0.04 round to "-0.0"; they are shown as "0.0" instead.
    if (s == QLatin1String("-0.0")) s = QStringLiteral("0.0");
    return s;
}

// Numbers in layer texts are written with up to 15 significant digits.
QString PlainNumber(long double x) { return NumText::FloatToStrGeneral(x, 15); }

QString ReadOutCaption(const TSidePoint& p)
{
    return QStringLiteral("Side View X: ") + FixedOneDecimal(p.X) + QStringLiteral(" Depth: ") + FixedOneDecimal(p.Depth);
}

std::vector<QPolygon> PilePolygons(const TSideWindow& view, int width, int height,
                                   const std::vector<PileOutline>& outlines)
{
    std::vector<QPolygon> piles;
    for (const PileOutline& o : outlines) {
        QPolygon poly;
        // Corners go head-left, head-right, tip-right, tip-left, so the polygon closes around the
        // pile without crossing itself.
        for (const TSidePoint& p : {o.HeadLeft, o.HeadRight, o.TipRight, o.TipLeft})
            poly << WorldToScreen(view, width, height, p.X, p.Depth);
        piles.push_back(poly);
    }
    return piles;
}

std::vector<TTextPlace> PlaceTexts(const TSideDrawing& drawing, const std::vector<QRect>& rects,
                                   const std::vector<QPolygon>& piles, int width)
{
    std::vector<TTextPlace> places;
    // Each text keeps its measured place unless a block move below shifts it; texts past n are
    // never examined.
    for (const QRect& r : rects) places.push_back({r, false});
    std::vector<QRegion> regions;
    for (const QPolygon& poly : piles) regions.emplace_back(poly);
    auto covered = [&regions](const QRect& r) {
        return std::any_of(regions.begin(), regions.end(), [&r](const QRegion& g) { return g.intersects(r); });
    };
    const size_t n = std::min(rects.size(), drawing.Texts.size());
    for (size_t first = 0; first < n;) {
        // One block: the texts at one depth and offset.
        size_t last = first + 1;
        // Blocks are runs of consecutive texts whose depth and pixel offset compare exactly equal.
        // This matches the two texts of one layer, since both are pushed with the same values.
        while (last < n && drawing.Texts[last].Depth == drawing.Texts[first].Depth &&
               drawing.Texts[last].PixelOffset == drawing.Texts[first].PixelOffset)
            ++last;
        QRect block;
        for (size_t i = first; i < last; ++i) block |= rects[i];
        if (covered(block)) {
            // Just right of each pile that reaches into the block's rows, nearest first.
            const int gap = std::max(4, block.height() / 8);
            std::vector<int> lefts;
            const QRect band(0, block.top(), std::max(width, 1), block.height());
            for (const QRegion& g : regions) {
                // Only the part of each pile within the block's rows counts, so a pile that leans
                // away elsewhere does not push the text.
                const QRegion part = g.intersected(band);
                if (!part.isEmpty()) lefts.push_back(part.boundingRect().right() + 1 + gap);
            }
            std::sort(lefts.begin(), lefts.end());
            bool placed = false;
            for (int left : lefts) {
                const QRect moved = block.translated(left - block.left(), 0);
                // A spot is skipped if it would not move the text right, would run past the right
                // edge, or would still touch any pile.
                if (left <= block.left() || moved.right() >= width || covered(moved)) continue;
                for (size_t i = first; i < last; ++i) places[i].Rect.translate(left - block.left(), 0);
                placed = true;
                break;
            }
            if (!placed)
                for (size_t i = first; i < last; ++i) places[i].OverPiles = true;
        }
        first = last;
    }
    return places;
}

std::vector<TTextPlace> TextPlaces(const QFontMetrics& fm, int width, int height, const TSideWindow& view,
                                   const TSideDrawing& drawing, const std::vector<PileOutline>& outlines)
{
    std::vector<QRect> rects;
    for (const TSideDrawing::Text& text : drawing.Texts) {
        // The text's top starts at its depth's screen row, lowered by its line index in font
        // heights and by its pixel offset.
        const int y = DepthToScreen(view, height, text.Depth) + text.TextLines * fm.height() + text.PixelOffset;
        // Every text starts 2 pixels from the left edge; rects stay index-aligned with
        // drawing.Texts.
        rects.emplace_back(2, y, fm.horizontalAdvance(text.Value), fm.height());
    }
    return PlaceTexts(drawing, rects, PilePolygons(view, width, height, outlines), width);
}

void Paint(QPainter& painter, int width, int height, const TSideWindow& view, const TSideDrawing& drawing,
           const std::vector<PileOutline>& outlines)
{
    // The white fill happens before the early return, so an empty window is still cleared.
    painter.fillRect(0, 0, width, height, Qt::white);
    if (view.NoDraw() || width <= 0 || height <= 0) return;
    painter.setPen(QPen(Qt::black, 1));
    for (const TSideDrawing::Line& line : drawing.Lines) {
        const int y = DepthToScreen(view, height, line.Depth);
        painter.drawLine(0, y, width, y);
        if (line.Ground)
            for (int k = 1; k <= 20; ++k) painter.drawLine(100 + 20 * k, y, 115 + 20 * k, y + 5);
    }
    // The layer texts stand clear of the piles; those with no room beside them are drawn over
    // the piles on a white ground, so they stay readable.
    const QFontMetrics fm = painter.fontMetrics();
    const std::vector<TTextPlace> places = TextPlaces(fm, width, height, view, drawing, outlines);
    for (size_t i = 0; i < places.size(); ++i)
        if (!places[i].OverPiles)
            painter.drawText(places[i].Rect.left(), places[i].Rect.top() + fm.ascent(), drawing.Texts[i].Value);
    // Drawing order matters: free texts go first, then black piles, then the texts over piles on
    // white boxes, so these last ones are not hidden.
    painter.setBrush(Qt::black);
    for (const QPolygon& poly : PilePolygons(view, width, height, outlines)) painter.drawPolygon(poly);
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].OverPiles) {
            painter.fillRect(places[i].Rect, Qt::white);
            painter.drawText(places[i].Rect.left(), places[i].Rect.top() + fm.ascent(), drawing.Texts[i].Value);
        }
}

}  // namespace SideView

TDlgSideView::TDlgSideView(TProject& project, SideView::Plane plane, QWidget* parent)
    : TViewWindow(QSize(727, 590),
                  plane == SideView::Plane::XZ ? QStringLiteral("Side View (XZ-Plane)")
                                               : QStringLiteral("Side View (YZ-Plane)"),
                  parent),
      m_project(project), m_plane(plane)
{
    // Paint fills the whole area white itself.
    setAutoFillBackground(false);
}

TDlgSideView::~TDlgSideView() = default;

void TDlgSideView::FormActivate()
{
    try {
        // The previous world window is passed in, so it is kept when the data gives nothing to
        // draw.
        m_world = SideView::BuildOutlines(m_project.Data(), m_plane, m_outlines, m_world);
        m_drawing = SideView::LayerDrawing(m_project.Data());
    } catch (const Exception& e) {
        m_outlines.clear();
        m_drawing = TSideDrawing();
        Messages::Error(this, e.message());
        // Closing is deferred to the event loop rather than done inside the activation handler.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    FormResize();
}

// Only m_view is refitted; m_world keeps the window from the data, so repeated resizes never
// compound.
void TDlgSideView::FitView(int width, int height) { m_view = SideView::FitWindow(m_world, width, height); }

void TDlgSideView::PaintView(QPainter& painter, int width, int height)
{
    SideView::Paint(painter, width, height, m_view, m_drawing, m_outlines);
}

QString TDlgSideView::ReadOut(int width, int height, int px, int py) const
{
    QString caption = SideView::ReadOutCaption(SideView::ScreenToWorld(m_view, width, height, px, py));
    // The caption builder always writes X; the YZ view relabels it as Y.
    if (m_plane == SideView::Plane::YZ) caption.replace(QStringLiteral("Side View X: "), QStringLiteral("Side View Y: "));
    return caption;
}

// Only the outlines are cleared; the layer drawing and windows stay until the next activation.
void TDlgSideView::ClearDrawing() { m_outlines.clear(); }

void TDlgSideView::PrintTo(QPrinter& printer)
{
    ViewPrint::PrintPage(printer, [this](QPainter& painter, int pw, int ph) {
        // The print uses its own fit of m_world to the page width and 80 percent of the page
        // height, leaving the screen view untouched.
        ViewPrint::DrawSidePage(painter, pw, ph, SideView::FitWindow(m_world, pw, int(0.8 * ph)), m_drawing, m_outlines);
    });
}

TDlgSideViewXZ::TDlgSideViewXZ(TProject& project, QWidget* parent)
    : TDlgSideView(project, SideView::Plane::XZ, parent)
{
    setObjectName(QStringLiteral("DlgSideViewXZ"));
}

TDlgSideViewYZ::TDlgSideViewYZ(TProject& project, QWidget* parent)
    : TDlgSideView(project, SideView::Plane::YZ, parent)
{
    setObjectName(QStringLiteral("DlgSideViewYZ"));
}
