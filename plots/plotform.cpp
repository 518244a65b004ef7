/*
 * Shows one graph plot in a window, either inside an MDI area or on its own, and lets the user
 * zoom, move the legend, change how the plot looks, print it and save it as a bitmap. The axis
 * ranges come first: ComputeRange scans every curve point and rounds both axes to a step, and a
 * window whose ranges cannot be rounded is deleted before it is shown. TPlotPaintBox only passes
 * paint and mouse events on to the form. Every drawing goes through a TDrawing snapshot of the
 * plot, the shown range m_range, the canvas m_cv and the legend rows, so page and bitmap layouts
 * change only their own copy. m_full is the rounded full range that limits both zooms, and
 * m_rowCurve and m_rowCaption map each legend row and curve menu entry to its curve.
 */
#include "plotform.h"

#include "plotdialogs.h"

#include "util/docfolder.h"
#include "util/filedialog.h"
#include "util/guard.h"
#include "util/messages.h"
#include "util/numtext.h"
#include "util/pagesetup.h"
#include "util/printchoice.h"
#include "util/safewrite.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Legend font height in pixels and row height at creation.
constexpr int kLegendFontPx = 15;
// Row height that a fresh BuildLegendRows sets; SetupLegend later replaces it with 1.5 times the
// legend's point size.
constexpr int kLegendRowHeight = 16;

// When set, PlotSaveClick takes the file path from this function instead of a file dialog; an
// empty path cancels the save.
QString (*g_saveFileNameHook)(QWidget*) = nullptr;

// The step of one axis (step 3 of the range rule); 0 or not finite when there is none.
long double RangeStep(long double r)
{
    // Zero, negative or NaN ranges give a log that is -inf or NaN, and the step then comes out 0
    // or not finite, which RoundAxis rejects.
    const long double lg = std::log10(r);
    const long double e = std::floor(lg);
    long double step = std::pow(10.0L, e);
    // A range whose leading part is below 3 gets a tenth of the power of ten: 250 gives lg 2.398,
    // e 2, and 0.398 < 0.477, so the step is 10; 500 gives 0.699 and keeps the step at 100.
    if (lg - e < std::log10(3.0L)) step /= 10.0L;
    return step;
}

// Ceiling for v > 0, floor otherwise.
long double RoundAwayFromZero(long double v) { return v > 0 ? std::ceil(v) : std::floor(v); }

// Widens and rounds one axis in place; false when no finite step exists or the rounded ends are
// not finite and increasing.
bool RoundAxis(long double& lo, long double& hi)
{
    // A flat axis (all values equal) would have a zero range and so no step: each end moves out by
    // 0.01 first.
    if (hi == lo) {
        hi += 0.01L;
        lo -= 0.01L;
    }
    const long double step = RangeStep(hi - lo);
    if (!(step > 0) || !std::isfinite(step)) return false;
    // Both ends move away from zero to a multiple of the step: lo -12, hi 487 give range 499, step
    // 100, and -0.12 floors to -1 and 4.87 ceils to 5, so the axis runs -100 to 500.
    lo = step * RoundAwayFromZero(lo / step);
    hi = step * RoundAwayFromZero(hi / step);
    return std::isfinite(lo) && std::isfinite(hi) && hi > lo;
}

// Draws the legend rows: white row, the plot colour of the row, " *" for an active curve.
class TLegendDelegate : public QAbstractItemDelegate {
public:
    // The form is the delegate's Qt parent and also the source of each row's text and height.
    explicit TLegendDelegate(TPlotForm* form) : QAbstractItemDelegate(form), m_form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The row number indexes the form's legend rows, so the pen colour is the plot colour of
        // that row number.
        const int r = index.row();
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        // Text is drawn one ascent below the row top, 4 pixels in; a row's background is filled
        // white first, because the delegate paints every row itself.
        painter->setPen(PlotForm::PlotColour(r));
        painter->setFont(option.font);
        const QFontMetrics fm(option.font);
        painter->drawText(option.rect.left() + 4, option.rect.top() + fm.ascent(),
                          m_form->LegendRowText(r));
        painter->restore();
    }
    // Every row takes the form's current row height, which SetupLegend changes with the font size.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(20, m_form->LegendRowHeight());
    }

private:
    TPlotForm* m_form;
};

}  // namespace

// --- free routines ---------------------------------------------------------------------------

namespace PlotForm {

// Each point only moves the extremes outward from TRange's own starting values. Y is rounded
// before x, and `range` is written only when both axes round, so a failure leaves the caller's
// range as it was.
bool ComputeRange(const TGraphPlot& plot, TPlotForm::TRange& range)
{
    TPlotForm::TRange r;
    for (int i = 0; i < plot.LineCount(); ++i) {
        const TLine* line = plot.Lines(i);
        for (int j = 0; j < line->PointCount(); ++j) {
            const TFloatPoint* p = line->Points(j);
            if (p->X < r.xmin)
                r.xmin = p->X;
            else if (p->X > r.xmax)
                r.xmax = p->X;
            if (p->Y < r.ymin)
                r.ymin = p->Y;
            else if (p->Y > r.ymax)
                r.ymax = p->Y;
        }
    }
    if (!RoundAxis(r.ymin, r.ymax)) return false;
    if (!RoundAxis(r.xmin, r.xmax)) return false;
    range = r;
    return true;
}

}  // namespace PlotForm

// --- paint box -------------------------------------------------------------------------------

template <class F> void TPlotForm::Guarded(F&& action)
{
    // Resize, mouse, double-click and menu command handlers all run through Guard::Run with the
    // form as context.
    Guard::Run(this, std::forward<F>(action));
}

TPlotPaintBox::TPlotPaintBox(TPlotForm* form) : QWidget(form), m_form(form)
{
    // Mouse tracking makes moves without a pressed button arrive too, so the title shows
    // coordinates while hovering.
    setMouseTracking(true);
    // Qt does not clear the box before a paint, so each paint must cover every pixel, as Render
    // and the band's cached pixmap do.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font(QString::fromLatin1(PlotPaint::kFace));
    font.setPixelSize(PlotPaint::kScreenFontPx);
    setFont(font);
}

void TPlotPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    try {
        m_form->PaintBoxPaint(p);
    } catch (const std::exception&) {
        // A drawing that fails leaves the rest of the area as it is; no message from a paint.
    }
}

void TPlotPaintBox::resizeEvent(QResizeEvent*)
{
    // A resize only lays out again; FormResize returns at once for a window whose ranges failed.
    m_form->Guarded([this] { m_form->FormResize(); });
}

void TPlotPaintBox::mousePressEvent(QMouseEvent* event)
{
    // Position and button are copied out of the event into the lambda that Guarded runs.
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    m_form->Guarded([this, button, pos] { m_form->PaintBoxMouseDown(button, pos); });
}

void TPlotPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_form->Guarded([this, pos] { m_form->PaintBoxMouseMove(pos); });
}

void TPlotPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A release of any button goes to FormMouseUp, which acts only while a rubber band is active.
    m_form->Guarded([this, pos] { m_form->FormMouseUp(pos); });
}

// --- window ----------------------------------------------------------------------------------

TPlotForm* TPlotForm::Open(TGraphPlot* plot, QMdiArea* area)
{
    // The constructor runs FormCreate, which marks the range failure that is tested next.
    auto* form = new TPlotForm(plot);
    // The form is deleted before it has a frame or a link to the plot, and the caller gets null.
    if (form->RangeFailed()) {
        delete form;
        return nullptr;
    }
    if (area) {
        // With WA_DeleteOnClose on the frame, closing it deletes the frame and the form with it,
        // and the destructor then calls WindowClosed.
        QMdiSubWindow* sub = area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The normal size first: the frame keeps the size it has when it is maximized and takes
        // it again when restored (without this, the few pixels of a frame never sized).
        sub->resize(sub->sizeHint());
        sub->showMaximized();
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->showMaximized();
    }
    // The plot is told of its window here, after the form is shown.
    plot->WindowOpened(form, form);
    // A plot freed before its window: the window lets go of it and goes with it.
    connect(plot, &TGraphPlot::Freeing, form, [form] {
        form->DetachPlot();
        FreeWindow(form);
    });
    return form;
}

// The returned opener reuses the window that the plot's PlotWindow returns, or opens a new one,
// and brings it to the front in both cases.
TPlotOpener TPlotForm::Opener(QMdiArea* area)
{
    // QPointer becomes null when the area is deleted; Open then makes a top-level window, and the
    // message box has no parent.
    QPointer<QMdiArea> where(area);
    return [where](TGraphPlot& plot) -> TPlotForm* {
        TPlotForm* window = plot.PlotWindow();
        if (!window) {
            window = Open(&plot, where);
            if (!window) {
                // The ranges could not be computed: the window closed itself.
                const QString name = plot.Caption().isEmpty()
                                         ? QStringLiteral("This plot")
                                         : QStringLiteral("The plot \"") + plot.Caption() + QStringLiteral("\"");
                Messages::Information(where, name + QStringLiteral(" cannot be shown: a value of its curves is "
                                                                   "too large (or not a number) to scale the axes."));
                return nullptr;
            }
        }
        window->BringToFront();
        return window;
    };
}

// Deleting the MDI frame deletes the form too, as its child; a top-level form is deleted on its
// own.
void TPlotForm::FreeWindow(TPlotForm* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        delete sub;
    else
        delete window;
}

// The paint box is built before the legend, the page setup dialog and the menu, because FormCreate
// at the end uses all of them.
TPlotForm::TPlotForm(TGraphPlot* plot, QWidget* parent) : QWidget(parent), m_plot(plot)
{
    setObjectName(QStringLiteral("PlotForm"));
    setWindowTitle(QStringLiteral("PlotForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    m_paintBox = new TPlotPaintBox(this);
    layout->addWidget(m_paintBox);
    m_cv.dpiX = m_paintBox->logicalDpiX();
    m_cv.dpiY = m_paintBox->logicalDpiY();

    // The legend is a child of the paint box, so it floats over the plot, and its position is in
    // paint box pixels, as KeepLegendInside and the drag assume.
    m_legend = new QListWidget(m_paintBox);
    QFont legendFont(QString::fromLatin1(PlotPaint::kFace));
    legendFont.setPixelSize(kLegendFontPx);
    m_legend->setFont(legendFont);
    m_legend->setItemDelegate(new TLegendDelegate(this));
    m_legend->setUniformItemSizes(true);
    m_legend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_legend->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_legend->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_legend->setLineWidth(1);
    m_legend->setAutoFillBackground(true);
    // eventFilter handles the legend's drag and double-click through its viewport.
    m_legend->viewport()->installEventFilter(this);
    m_legend->hide();
    // Placeholder size; FormCreate sets the height from the row count and grows the width to the
    // captions.
    m_legend->resize(21, 3);

    m_pageSetup = new TPageSetupDialog(this);
    BuildMenu();
    resize(kNormalSize);
    FormCreate();
}

TPlotForm::~TPlotForm()
{
    if (m_plot) m_plot->WindowClosed(this);
}

void TPlotForm::BuildMenu()
{
    m_plotMenu = m_menuBar->addMenu(QStringLiteral("&Plot"));
    // The check states are refreshed from the plot just before the menu opens, because the plot
    // can change them without the menu knowing.
    connect(m_plotMenu, &QMenu::aboutToShow, this, [this] { PlotMenuClick(); });
    // Ctrl+Z opens the Plot menu; the shortcut context limits it to this form and its children, so
    // each window of an MDI area has its own.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this] { m_menuBar->setActiveAction(m_plotMenu->menuAction()); });

    m_showLegendEntry = m_plotMenu->addAction(QStringLiteral("Show &Legend"));
    m_showLegendEntry->setCheckable(true);
    connect(m_showLegendEntry, &QAction::triggered, this, [this] { PlotLegendClick(); });

    // Adds one action per (caption, value) pair, each calling `handler` with its value, and
    // returns the actions.
    auto addValues = [this](QMenu* menu, const QList<QPair<QString, int>>& entries, bool radio,
                            void (TPlotForm::*handler)(int)) {
        QList<QAction*> actions;
        QActionGroup* group = nullptr;
        if (radio) {
            group = new QActionGroup(menu);
            // ExclusiveOptional lets all entries be unchecked, which PlotMarkersClick leaves so
            // when the plot's marker value matches no entry.
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        bool first = true;
        for (const auto& [caption, value] : entries) {
            QAction* a = menu->addAction(caption);
            a->setData(value);
            if (radio) {
                a->setCheckable(true);
                group->addAction(a);
            }
            // The value is copied into the lambda, since a structured binding cannot be captured
            // by name there.
            connect(a, &QAction::triggered, this, [this, handler, value = value] { (this->*handler)(value); });
            actions.append(a);
            // A separator follows only the first entry, setting apart Never or Default from the
            // multiples.
            if (first) menu->addSeparator();
            first = false;
        }
        return actions;
    };

    QMenu* markers = m_plotMenu->addMenu(QStringLiteral("Show &Markers"));
    connect(markers, &QMenu::aboutToShow, this, [this] { PlotMarkersClick(); });
    // Only the marker actions are kept, for their check marks; font size and line width entries
    // carry no state.
    m_markerEntries = addValues(markers,
                                {{QStringLiteral("&Never"), 0},
                                 {QStringLiteral("Every &Increment"), 1},
                                 {QStringLiteral("Every &2 Increments"), 2},
                                 {QStringLiteral("Every &3 Incrments"), 3},
                                 {QStringLiteral("Every &5 Increments"), 5},
                                 {QStringLiteral("Every &10 Incements"), 10}},
                                true, &TPlotForm::MarkClick);
    QMenu* sizes = m_plotMenu->addMenu(QStringLiteral("&Font Size"));
    // The submenu's own action is kept so that PlotMenuClick can hide or show the whole submenu.
    m_fontMenuEntry = sizes->menuAction();
    addValues(sizes,
              {{QStringLiteral("&Default"), 10},
               {QStringLiteral("1.5 * Default"), 15},
               {QStringLiteral("2 * Default"), 20},
               {QStringLiteral("2.5 * Default"), 25},
               {QStringLiteral("3 * Default"), 30},
               {QStringLiteral("4 * Default"), 40}},
              false, &TPlotForm::SizeClick);
    QMenu* widths = m_plotMenu->addMenu(QStringLiteral("&Line Width"));
    m_widthMenuEntry = widths->menuAction();
    addValues(widths,
              {{QStringLiteral("&Default"), 1},
               {QStringLiteral("2 * Default"), 2},
               {QStringLiteral("4 * Default"), 4},
               {QStringLiteral("6 * Default"), 6},
               {QStringLiteral("10 * Default"), 10}},
              false, &TPlotForm::WidthClick);

    connect(m_plotMenu->addAction(QStringLiteral("&Graph Title")), &QAction::triggered, this,
            [this] { PlotCaptionClick(); });
    connect(m_plotMenu->addAction(QStringLiteral("&Edit Legend")), &QAction::triggered, this,
            [this] { mLineNameClick(); });
    connect(m_plotMenu->addAction(QStringLiteral("&Active Curves")), &QAction::triggered, this,
            [this] { ActiveGraphsClick(); });
    m_plotMenu->addSeparator();
    m_printEntry = m_plotMenu->addAction(QStringLiteral("&Print..."));
    connect(m_printEntry, &QAction::triggered, this, [this] { PlotPrintClick(); });
    m_pageEntry = m_plotMenu->addAction(QStringLiteral("P&age Setup"));
    connect(m_pageEntry, &QAction::triggered, this, [this] { PlotPageClick(); });
    connect(m_plotMenu->addAction(QStringLiteral("&Save To Disk...")), &QAction::triggered, this,
            [this] { PlotSaveClick(); });
    m_plotMenu->addSeparator();
}

void TPlotForm::FormCreate()
{
    // Returns before the legend and page setup are prepared; Open deletes the window, and
    // FormResize ignores resizes for it.
    if (!m_plot || !PlotForm::ComputeRange(*m_plot, m_full)) {
        m_rangeFailed = true;
        return;
    }
    // The shown range starts as the full range; zooming changes only m_range.
    m_range = m_full;

    // Legend rows and curve entries.
    for (int i = 0; i < m_plot->LineCount(); ++i)
        m_plot->Lines(i)->Listed = !(m_plot->LimitTo20() && i >= 20);
    // The Listed flags have just been set: with LimitTo20 only the first 20 curves get legend rows
    // and menu entries. A fresh build asks onGetCaption for the captions and takes the font size
    // and row height.
    BuildLegendRows(true);
    // The point size found by BuildLegendRows becomes the plot's base legend size, the one
    // SetupLegend scales.
    m_plot->SetLegendFont(m_legendPointSize);
    // Height is rows times row height plus 3: four rows of 16 give 67 pixels.
    m_legend->resize(21, LegendRowCount() * m_rowHeight + 3);
    GrowLegendWidth();
    // A plot without curves, or with its legend switched off, hides both the legend and its menu
    // entry.
    const bool visible = m_plot->LineCount() > 0 && m_plot->ShowLegend();
    m_legend->setVisible(visible);
    m_showLegendEntry->setVisible(visible);

    // Print and Page Setup work without an installed printer too: the print dialog always
    // offers a PDF file.

    m_pageSetup->SetOptions(poDefaultMinMargins | poThousandthsOfInches);
    // Margins are in thousandths of an inch, so 1000 is one inch on every side.
    m_pageSetup->SetMarginLeft(1000);
    m_pageSetup->SetMarginTop(1000);
    m_pageSetup->SetMarginRight(1000);
    m_pageSetup->SetMarginBottom(1000);

    // The layout must exist before the legend is placed, since PlaceLegendAtCorner reads the plot
    // edges from m_cv.
    ScreenLayout(m_paintBox->width(), m_paintBox->height());
    PlaceLegendAtCorner();
}

// Rebuilds the row lists, the legend items and the curve menu entries from the curves' Listed
// flags. `fresh` also asks onGetCaption for captions and resets the font size and row height.
void TPlotForm::BuildLegendRows(bool fresh)
{
    // Captions of the listed curves, in curve order.
    QList<int> curves;
    QStringList captions;
    for (int i = 0; i < m_plot->LineCount(); ++i) {
        TLine* line = m_plot->Lines(i);
        if (!line->Listed) continue;
        QString caption = line->DisplayName();
        // Later rebuilds keep the display names and do not ask onGetCaption again.
        if (fresh && m_plot->onGetCaption) m_plot->onGetCaption(i, caption);
        curves.append(i);
        captions.append(caption);
    }
    // Row r shows curve m_rowCurve[r]; the legend, the curve menu entries and LegendDblClick all
    // use this mapping.
    m_rowCurve = curves;
    m_rowCaption = captions;
    // Rows and entries: existing ones get new captions and tags from the top, missing ones are
    // added, surplus ones removed from the end.
    while (m_legend->count() > captions.size()) delete m_legend->takeItem(m_legend->count() - 1);
    // Curve entries are the trailing actions of the Plot menu, so a surplus entry is removed from
    // the menu before it is deleted.
    while (m_curveEntries.size() > captions.size()) {
        QAction* a = m_curveEntries.takeLast();
        m_plotMenu->removeAction(a);
        delete a;
    }
    for (int r = 0; r < captions.size(); ++r) {
        if (r < m_legend->count())
            m_legend->item(r)->setText(captions[r]);
        else
            m_legend->addItem(captions[r]);
        QAction* entry;
        if (r < m_curveEntries.size()) {
            entry = m_curveEntries[r];
        } else {
            entry = m_plotMenu->addAction(QString());
            entry->setCheckable(true);
            // Only a new entry takes its check from Active; a reused one is checked again by
            // PlotMenuClick when the menu opens.
            entry->setChecked(m_plot->Lines(curves[r])->Active);
            // The curve number is read from the entry's data at each trigger, so a reused entry
            // follows the curve its row now shows.
            connect(entry, &QAction::triggered, this,
                    [this, entry] { CurveItemClick(entry->data().toInt()); });
            m_curveEntries.append(entry);
        }
        entry->setText(captions[r]);
        entry->setData(curves[r]);
    }
    if (fresh) {
        const QFont f = m_legend->font();
        // A font set in pixels reports a point size of -1, so the pixel size is turned into
        // points: the constructor's 15 px at 96 dpi is 11.25 pt, rounded with RoundPixel.
        m_legendPointSize =
            f.pointSize() > 0 ? f.pointSize() : PlotPaint::RoundPixel(f.pixelSize() * 72.0L / m_cv.dpiY);
        m_rowHeight = kLegendRowHeight;
    }
}

// The legend only widens: each row needs its caption plus " *" plus a quarter inch, 24 pixels at
// 96 dpi.
void TPlotForm::GrowLegendWidth()
{
    const QFontMetrics fm(m_legend->font());
    int width = m_legend->width();
    for (int r = 0; r < LegendRowCount(); ++r) {
        const int need = fm.horizontalAdvance(m_rowCaption[r] + QStringLiteral(" *")) +
                         m_paintBox->logicalDpiX() / 4;
        if (width < need) width = need;
    }
    m_legend->resize(width, m_legend->height());
}

void TPlotForm::SetupLegend(int value)
{
    // Menu values are tenths of the base size: base 11 at value 15 gives 16 points, and the row
    // height becomes 24; anything below 1 point is raised to 1.
    m_legendPointSize = value * m_plot->LegendFont() / 10;
    if (m_legendPointSize < 1) m_legendPointSize = 1;
    QFont f = m_legend->font();
    f.setPointSize(m_legendPointSize);
    m_legend->setFont(f);
    m_rowHeight = m_legendPointSize * 3 / 2;
    // The width goes back to 21 before growing, so a smaller font can also make the legend
    // narrower.
    m_legend->resize(21, LegendRowCount() * m_rowHeight + 3);
    // The list lays its items out again so that they take the delegate's new row height.
    m_legend->doItemsLayout();
    GrowLegendWidth();
}

// Moves the legend back into the paint box. Right and bottom are fixed before left and top, so a
// legend larger than the box keeps its top-left corner at 0, 0.
void TPlotForm::KeepLegendInside()
{
    const int cw = m_paintBox->width();
    const int ch = m_paintBox->height();
    int left = m_legend->x();
    int top = m_legend->y();
    if (left + m_legend->width() > cw) left = cw - m_legend->width();
    if (left < 0) left = 0;
    if (top + m_legend->height() > ch) top = ch - m_legend->height();
    if (top < 0) top = 0;
    m_legend->move(left, top);
}

void TPlotForm::PlaceLegendAtCorner()
{
    m_legendAnchored = true;
    // Anchoring makes later resizes put the legend back in the plot's lower right corner.
    m_legend->move(m_cv.plot.right - m_legend->width(), m_cv.plot.bottom - m_legend->height());
    KeepLegendInside();
}

QString TPlotForm::LegendRowText(int row) const
{
    QString text = m_rowCaption.value(row);
    const int curve = LegendRowCurve(row);
    // The bounds check covers a row whose curve is absent; such a row shows its caption alone.
    if (m_plot && curve >= 0 && curve < m_plot->LineCount() && m_plot->Lines(curve)->Active)
        text += QStringLiteral(" *");
    return text;
}

void TPlotForm::BringToFront()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // A minimized frame is restored before it is activated, and a top-level window is raised
        // and activated the same way.
        if (sub->isMinimized()) sub->showNormal();
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// --- layout and mapping ----------------------------------------------------------------------

int TPlotForm::TextHeightUnit() const { return PlotPaint::TextHeightUnit(Drawing()); }

// Lays out a copy of the current drawing at the paint box's resolution and keeps only its canvas:
// this and the legendInPlot flag are the only writers of m_cv.
void TPlotForm::ScreenLayout(int width, int height)
{
    PlotPaint::TDrawing d = Drawing();
    PlotPaint::ScreenLayout(d, width, height, m_paintBox->logicalDpiX(), m_paintBox->logicalDpiY());
    m_cv = d.canvas;
}

void TPlotForm::FormResize()
{
    if (m_rangeFailed) return;
    ScreenLayout(m_paintBox->width(), m_paintBox->height());
    // Until the user moves it, the legend keeps to the plot's lower right corner, so that it
    // stands there also once the window has its maximized size.
    if (m_legendAnchored)
        PlaceLegendAtCorner();
    else
        KeepLegendInside();
    // The screen canvas marks the legend as not in the plot, while SaveBitmap sets the flag in its
    // own copy.
    m_cv.legendInPlot = false;
    m_paintBox->update();
}

QPoint TPlotForm::WorldToPixel(const TFloatPoint& point) const { return PlotPaint::WorldToPixel(Drawing(), point); }

TFloatPoint TPlotForm::PixelToWorld(const QPoint& pixel) const { return PlotPaint::PixelToWorld(Drawing(), pixel); }

TPlotForm::TTicks TPlotForm::ComputeTicks() const { return PlotPaint::ComputeTicks(Drawing()); }

// Every mapping and rendering call works on this snapshot, so changes to its canvas never reach
// the window's m_cv.
PlotPaint::TDrawing TPlotForm::Drawing() const
{
    PlotPaint::TDrawing d;
    d.plot = m_plot;
    d.range = m_range;
    d.canvas = m_cv;
    d.rowCurve = m_rowCurve;
    d.rowCaption = m_rowCaption;
    return d;
}

// --- drawing ---------------------------------------------------------------------------------

void TPlotForm::Render(QPainter& p) { PlotPaint::Render(p, Drawing()); }

void TPlotForm::PaintBoxPaint(QPainter& p)
{
    // During a band drag the plot is not rendered again: the pixmap cached at the press is shown,
    // and the outline is inverted over it.
    if (m_bandActive && !m_bandCache.isNull()) {
        // The rubber band inverts the pixels of its outline over the plot drawn before it began.
        p.drawPixmap(0, 0, m_bandCache);
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        // Each outline pixel once, so that the corners are inverted like the edges.
        const QRect b(QPoint(std::min(m_bandStart.x(), m_bandEnd.x()),
                             std::min(m_bandStart.y(), m_bandEnd.y())),
                      QPoint(std::max(m_bandStart.x(), m_bandEnd.x()),
                             std::max(m_bandStart.y(), m_bandEnd.y())));
        // The top row is always inverted; each further edge is drawn only where it would not cover
        // pixels already inverted, since inverting twice gives back the original.
        p.fillRect(QRect(b.left(), b.top(), b.width(), 1), Qt::white);
        // From (10,10) to (12,11) the box is 3 wide and 2 high: the rows at y 10 and 11 are
        // inverted and no side columns are left between them.
        if (b.height() > 1) p.fillRect(QRect(b.left(), b.bottom(), b.width(), 1), Qt::white);
        if (b.height() > 2) {
            p.fillRect(QRect(b.left(), b.top() + 1, 1, b.height() - 2), Qt::white);
            if (b.width() > 1) p.fillRect(QRect(b.right(), b.top() + 1, 1, b.height() - 2), Qt::white);
        }
        // The normal mode is restored for the rest of this paint.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    Render(p);
}

// The legend viewport is repainted too, since its " *" marks follow the Active flags.
void TPlotForm::Repaint()
{
    m_paintBox->update();
    m_legend->viewport()->update();
}

// --- mouse -----------------------------------------------------------------------------------

void TPlotForm::PaintBoxMouseDown(Qt::MouseButton button, const QPoint& pixel)
{
    const TEdges& pl = m_cv.plot;
    // Presses outside the plot rectangle start neither a band nor a zoom-out.
    if (pixel.x() < pl.left || pixel.x() > pl.right || pixel.y() < pl.top || pixel.y() > pl.bottom)
        return;
    if (button == Qt::LeftButton) {
        // The cache is made at the device pixel ratio so the band's background keeps full
        // sharpness on high-density screens.
        m_bandCache = QPixmap(m_paintBox->size() * m_paintBox->devicePixelRatioF());
        m_bandCache.setDevicePixelRatio(m_paintBox->devicePixelRatioF());
        {
            QPainter cp(&m_bandCache);
            Render(cp);
        }
        m_bandActive = true;
        m_bandStart = m_bandEnd = pixel;
        m_paintBox->update();
    } else if (button == Qt::RightButton) {
        // Zooming out doubles the shown width, but never beyond the full width, and centres it on
        // the click inside the full range. With full 0..100 and shown 40..50, a click at 45 gives
        // 35..55; shown 0..10 with a click at 5 gives 0..20.
        const TFloatPoint p = PixelToWorld(pixel);
        auto zoomOut = [](long double& lo, long double& hi, long double fullLo, long double fullHi,
                          long double at) {
            const long double half = std::min(hi - lo, (fullHi - fullLo) / 2);
            long double c = at;
            if (c < fullLo + half) c = fullLo + half;
            if (c > fullHi - half) c = fullHi - half;
            lo = c - half;
            hi = c + half;
        };
        zoomOut(m_range.xmin, m_range.xmax, m_full.xmin, m_full.xmax, p.X);
        zoomOut(m_range.ymin, m_range.ymax, m_full.ymin, m_full.ymax, p.Y);
        m_paintBox->update();
    }
}

void TPlotForm::PaintBoxMouseMove(const QPoint& pixel)
{
    const TEdges& pl = m_cv.plot;
    // The cursor is kept inside the plot rectangle; min and max make this hold whichever way its
    // edges are ordered.
    const QPoint c(std::clamp(pixel.x(), std::min(pl.left, pl.right), std::max(pl.left, pl.right)),
                   std::clamp(pixel.y(), std::min(pl.top, pl.bottom), std::max(pl.top, pl.bottom)));
    if (m_bandActive) {
        m_bandEnd = c;
        m_paintBox->update();
    }
    if (!m_plot) return;
    const TFloatPoint v = PixelToWorld(c);
    // The title shows the caption and the world coordinates under the cursor, formatted by
    // FormatGeneral at 5.
    setWindowTitle(m_plot->Caption() + QStringLiteral(" X: ") + PlotForm::FormatGeneral(v.X, 5) +
                   QStringLiteral(" Y: ") + PlotForm::FormatGeneral(v.Y, 5));
}

void TPlotForm::FormMouseUp(const QPoint& pixel)
{
    // The band's state is cleared and the cache freed before any zoom, so a release without a zoom
    // still redraws the normal plot.
    if (!m_bandActive) return;
    m_bandActive = false;
    m_bandCache = QPixmap();
    m_paintBox->update();
    // A band with no width or no height gives no zoom.
    if (pixel.x() == m_bandStart.x() || pixel.y() == m_bandStart.y()) return;
    const TEdges& pl = m_cv.plot;
    // The release point is kept inside the plot rectangle, as the moves were.
    const QPoint end(std::clamp(pixel.x(), std::min(pl.left, pl.right), std::max(pl.left, pl.right)),
                     std::clamp(pixel.y(), std::min(pl.top, pl.bottom), std::max(pl.top, pl.bottom)));
    const TFloatPoint a = PixelToWorld(m_bandStart);
    const TFloatPoint b = PixelToWorld(end);
    auto zoomIn = [](long double& lo, long double& hi, long double fullLo, long double fullHi,
                     long double v1, long double v2) {
        long double nlo = std::min(v1, v2);
        long double nhi = std::max(v1, v2);
        const long double full = fullHi - fullLo;
        // A band narrower than a twentieth of the full range is widened to that width about its
        // centre and shifted inside the full range. With full 0..100, a band 49..50 gives 47..52,
        // and a band 0..1 gives -2..3, shifted to 0..5.
        if (full > 20 * (nhi - nlo)) {
            const long double centre = (nlo + nhi) / 2;
            nlo = centre - full / 40;
            nhi = centre + full / 40;
            if (nlo < fullLo) {
                nhi += fullLo - nlo;
                nlo = fullLo;
            }
            if (nhi > fullHi) {
                nlo -= nhi - fullHi;
                nhi = fullHi;
            }
        }
        lo = nlo;
        hi = nhi;
    };
    zoomIn(m_range.xmin, m_range.xmax, m_full.xmin, m_full.xmax, a.X, b.X);
    zoomIn(m_range.ymin, m_range.ymax, m_full.ymin, m_full.ymax, a.Y, b.Y);
    m_paintBox->update();
}

bool TPlotForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the legend viewport is filtered; all other objects go straight to the base class.
    if (watched == m_legend->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // The grab point is in viewport pixels; the legend moves under the cursor, so the same
            // offset holds for the whole drag.
            m_legendDragging = true;
            m_legendGrab = me->position().toPoint();
            break;
        }
        case QEvent::MouseMove:
            if (m_legendDragging) {
                // From the first drag move on, resizes keep the legend where the user left it
                // instead of taking it back to the corner.
                m_legendAnchored = false;
                auto* me = static_cast<QMouseEvent*>(event);
                const QPoint pos = me->position().toPoint();
                // The clamp holds the legend inside the paint box; when the legend is larger, both
                // limits become 0.
                const int maxLeft = std::max(0, m_paintBox->width() - m_legend->width());
                const int maxTop = std::max(0, m_paintBox->height() - m_legend->height());
                m_legend->move(std::clamp(m_legend->x() + pos.x() - m_legendGrab.x(), 0, maxLeft),
                               std::clamp(m_legend->y() + pos.y() - m_legendGrab.y(), 0, maxTop));
            }
            break;
        case QEvent::MouseButtonRelease:
            m_legendDragging = false;
            break;
        case QEvent::MouseButtonDblClick:
            // The double-click toggles the curve of the current row, which the press before it has
            // selected.
            Guarded([this] { LegendDblClick(); });
            break;
        default:
            break;
        }
    }
    // The base class is called for every event, so the list still gets its clicks and selection.
    return QWidget::eventFilter(watched, event);
}

// --- menu commands ---------------------------------------------------------------------------

void TPlotForm::PlotMenuClick()
{
    if (!m_plot) return;
    m_showLegendEntry->setChecked(m_plot->ShowLegend());
    // The font size and line width submenus are offered only when the plot allows it.
    m_fontMenuEntry->setVisible(m_plot->ShowFontWidth());
    m_widthMenuEntry->setVisible(m_plot->ShowFontWidth());
    for (QAction* entry : m_curveEntries) {
        const int c = entry->data().toInt();
        // A curve entry is checked when its curve exists and is active.
        entry->setChecked(c >= 0 && c < m_plot->LineCount() && m_plot->Lines(c)->Active);
    }
}

void TPlotForm::PlotLegendClick()
{
    if (!m_plot) return;
    // The flag, the legend's visibility and the check mark are all set from the plot's new value,
    // so they cannot disagree.
    m_plot->SetShowLegend(!m_plot->ShowLegend());
    m_legend->setVisible(m_plot->ShowLegend());
    m_showLegendEntry->setChecked(m_plot->ShowLegend());
}

void TPlotForm::PlotMarkersClick()
{
    if (!m_plot) return;
    // The entry whose value equals the plot's marker interval is checked; with no match all stay
    // unchecked.
    for (QAction* a : m_markerEntries) a->setChecked(a->data().toInt() == m_plot->Markers());
}

void TPlotForm::MarkClick(int value)
{
    if (!m_plot) return;
    m_plot->SetMarkers(value);
    Repaint();
}

void TPlotForm::SizeClick(int value)
{
    if (!m_plot) return;
    m_plot->SetSizeFont(value);
    SetupLegend(value);
    // A new font size changes the text heights the layout reserves, so the plot rectangle is laid
    // out again before the legend goes back to its corner.
    ScreenLayout(m_paintBox->width(), m_paintBox->height());
    PlaceLegendAtCorner();
    m_cv.legendInPlot = false;
    Repaint();
}

void TPlotForm::WidthClick(int value)
{
    if (!m_plot) return;
    m_plot->SetWidthLine(value);
    Repaint();
}

void TPlotForm::PlotCaptionClick()
{
    Guarded([this] {
        if (!m_plot) return;
        TfrmGraphCaption dialog(this);
        dialog.Edit->setText(m_plot->GraphTitle);
        (m_plot->TitleOnTop ? dialog.TopButton : dialog.BottomButton)->setChecked(true);
        dialog.exec();
        // The title and its position are read back from the dialog after it closes.
        m_plot->GraphTitle = dialog.Edit->text();
        m_plot->TitleOnTop = dialog.TopButton->isChecked();
        // Laid out again with the legend left where it is.
        m_legendAnchored = false;
        FormResize();
    });
}

void TPlotForm::mLineNameClick()
{
    Guarded([this] {
        if (!m_plot) return;
        QStringList names;
        for (int i = 0; i < m_plot->LineCount(); ++i) names.append(m_plot->Lines(i)->DisplayName());
        if (names.isEmpty()) return;
        TfrmLineNames dialog(names, this);
        // The accepted names are indexed by curve number and passed to ApplyLegendNames.
        if (dialog.exec() == QDialog::Accepted) ApplyLegendNames(names);
    });
}

void TPlotForm::ApplyLegendNames(const QStringList& names)
{
    if (!m_plot) return;
    // Names beyond the curve count are ignored, and curves beyond the list keep their names.
    for (int i = 0; i < m_plot->LineCount() && i < names.size(); ++i)
        m_plot->Lines(i)->Name = names[i];
    // Only listed curves have rows; each row takes the new name of its curve for the caption, the
    // legend item and the menu entry alike.
    for (int r = 0; r < LegendRowCount(); ++r) {
        const int c = m_rowCurve[r];
        if (c < 0 || c >= names.size()) continue;
        m_rowCaption[r] = names[c];
        m_legend->item(r)->setText(names[c]);
        m_curveEntries[r]->setText(names[c]);
    }
    GrowLegendWidth();
    Repaint();
}

void TPlotForm::ActiveGraphsClick()
{
    Guarded([this] {
        if (!m_plot) return;
        QStringList names;
        QStringList states;
        for (int i = 0; i < m_plot->LineCount(); ++i) {
            names.append(m_plot->Lines(i)->DisplayName());
            // The dialog edits the Listed flags, which decide legend rows and menu entries, not
            // the Active marks.
            states.append(m_plot->Lines(i)->Listed ? TfrmActiveLines::Yes : TfrmActiveLines::No);
        }
        if (names.isEmpty()) return;
        TfrmActiveLines dialog(names, states, this);
        if (dialog.exec() == QDialog::Accepted) ApplyActiveStates(states);
    });
}

void TPlotForm::ApplyActiveStates(const QStringList& states)
{
    if (!m_plot) return;
    for (int i = 0; i < m_plot->LineCount() && i < states.size(); ++i)
        m_plot->Lines(i)->Listed = states[i] == TfrmActiveLines::Yes;
    // Not fresh: captions come from the display names without onGetCaption, and the font size and
    // row height are kept.
    BuildLegendRows(false);
    // The height follows the new row count; the width is kept and then only grows.
    m_legend->resize(m_legend->width(), LegendRowCount() * m_rowHeight + 3);
    GrowLegendWidth();
    // An anchored legend goes back to the corner for its new size; a moved one is only kept inside
    // the box.
    if (m_legendAnchored)
        PlaceLegendAtCorner();
    else
        KeepLegendInside();
    Repaint();
}

void TPlotForm::CurveItemClick(int tag)
{
    // The tag is a curve number, checked against the curve count before use.
    if (!m_plot || tag < 0 || tag >= m_plot->LineCount()) return;
    TLine* line = m_plot->Lines(tag);
    line->Active = !line->Active;
    // Every entry showing this curve gets the new check, so the menu agrees with the legend's "
    // *".
    for (QAction* entry : m_curveEntries)
        if (entry->data().toInt() == tag) entry->setChecked(line->Active);
    Repaint();
}

void TPlotForm::LegendDblClick()
{
    // currentRow is -1 with no current row, and nothing is toggled then.
    const int row = m_legend->currentRow();
    if (row < 0 || row >= LegendRowCount()) return;
    CurveItemClick(m_rowCurve[row]);
}

// --- printing and saving ---------------------------------------------------------------------

void TPlotForm::PlotPageClick()
{
    Guarded([this] { m_pageSetup->Execute(); });
}

void TPlotForm::PlotPrintClick()
{
    Guarded([this] {
        // HighResolution prints at the printer's own resolution rather than the screen's.
        QPrinter printer(QPrinter::HighResolution);
        if (m_plot) printer.setDocName(m_plot->Caption());  // also the PDF file's name offered
        if (!PrintChoice::Choose(this, printer)) return;
        PrintTo(printer);
    });
}

void TPlotForm::PrintTo(QPrinter& printer)
{
    if (!m_plot) return;
    // The document name is set here too, so printing to a printer handed straight to PrintTo also
    // carries the caption.
    printer.setDocName(m_plot->Caption());
    PrintChoice::TFileOutput file(printer);  // a PDF file whole or not at all
    QPainter p;
    if (!p.begin(&printer)) throw EInOutError(QStringLiteral("Printing failed"));
    // The printable area's offset from the paper edge and its size, in device pixels, go to the
    // page layout with the printer's resolution.
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    RenderPage(p, printer.logicalDpiX(), printer.logicalDpiY(), page.left() - paper.left(),
               page.top() - paper.top(), page.width(), page.height());
    p.end();
    // Commit comes only after painting ends; an exception thrown before it skips the commit.
    file.Commit();
}

void TPlotForm::RenderPage(QPainter& p, int dpiX, int dpiY, int offX, int offY, int pageWidth,
                           int pageHeight)
{
    if (!m_plot) return;
    // The page is a drawing of its own; the window's canvas stays as it is.
    struct Repaint {
        TPlotForm* form;
        ~Repaint() { form->m_paintBox->update(); }
    } repaint{this};
    // Margins are passed in the order left, top, right, bottom, in the page setup's thousandths of
    // an inch.
    const int margins[4] = {m_pageSetup->MarginLeft(), m_pageSetup->MarginTop(),
                            m_pageSetup->MarginRight(), m_pageSetup->MarginBottom()};
    PlotPaint::TDrawing d = Drawing();
    PlotPaint::PageLayout(d, margins, dpiX, dpiY, offX, offY, pageWidth, pageHeight);
    PlotPaint::Render(p, d);
}

// A null hook brings back the file dialog.
void TPlotForm::SetSaveFileNameHook(QString (*hook)(QWidget*)) { g_saveFileNameHook = hook; }

void TPlotForm::PlotSaveClick()
{
    Guarded([this] {
        QString path;
        // Both paths must be non-empty to go on; a cancelled dialog or an empty list of files ends
        // the save.
        if (g_saveFileNameHook) {
            path = g_saveFileNameHook(this);
        } else {
            QFileDialog dialog(this);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilter(QStringLiteral("Bitmap (*.bmp)"));
            dialog.setDefaultSuffix(QStringLiteral("bmp"));
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDirectory(DocFolder::StartFolder());
            if (FileDialog::Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
            path = dialog.selectedFiles().first();
        }
        if (path.isEmpty()) return;
        TdlgFormat format(this);
        const int result = format.exec();
        // TdlgFormat reports Abort for a bitmap it could not make, and only an accepted dialog
        // supplies the bitmap to draw on.
        if (result == TdlgFormat::Abort) {
            Messages::Information(this,
                                  QStringLiteral("There is not enough memory to complete this task."));
            return;
        }
        if (result != QDialog::Accepted) return;
        // The dialog's bitmap sets the size of the picture; SaveBitmap draws the plot on it and
        // writes it to the path.
        SaveBitmap(format.Bitmap, path);
    });
}

void TPlotForm::SaveBitmap(QImage& bitmap, const QString& path)
{
    if (!m_plot) return;
    struct Repaint {
        TPlotForm* form;
        ~Repaint() { form->m_paintBox->update(); }
    } repaint{this};

    // The layout follows the screen's, at the window's own resolution; the bitmap's pixels per
    // inch set only its size.
    PlotPaint::TDrawing d = Drawing();
    // The bitmap's width and height set the canvas, while the text and lines are sized for the
    // paint box's resolution.
    PlotPaint::ScreenLayout(d, bitmap.width(), bitmap.height(), m_paintBox->logicalDpiX(),
                            m_paintBox->logicalDpiY());
    // The flag is set only in this copy of the canvas, so the screen's m_cv keeps its own.
    d.canvas.legendInPlot = true;
    {
        QPainter p(&bitmap);
        PlotPaint::Render(p, d);
    }
    // The bitmap in memory first, then to the disk whole or not at all: a full disk leaves an
    // earlier file of that name as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An image that cannot be encoded as BMP stops the save with an error that names the file,
    // before anything is written to the disk.
    if (!bitmap.save(&buffer, "BMP"))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(path)));
    SafeWrite::WriteWhole(path, bytes);
}
