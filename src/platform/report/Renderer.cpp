#include "Renderer.h"
#include "DisplayFormat.h"
#include "Fonts.h"
#include "ScriptText.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace report {

namespace {

constexpr int measureDpi = 1200;

double pxToUnits(double px) { return px * unitsPerInch / measureDpi; }
double unitsToPx(double units) { return units * measureDpi / unitsPerInch; }

bool truthy(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toUpper();
    return t == "T" || t == "Y" || t == "X" || t == "TRUE" || t == "YES" || (t.toDouble() != 0.0);
}

bool isTextual(ElementKind k)
{
    return k != ElementKind::Line && k != ElementKind::Shape && k != ElementKind::CheckBox;
}

bool isPageVariable(const Element& e)
{
    if (e.kind() != ElementKind::SystemVariable)
        return false;
    switch (e.systemVariable()) {
    case SystemVariableKind::PageNumber:
    case SystemVariableKind::PageCount:
    case SystemVariableKind::PageNumberDesc:
    case SystemVariableKind::PageSetDesc: return true;
    default: return false;
    }
}

// What is measured of a text: its size, the room it needs in a box, where its glyphs lie in a box.
enum class Measure { Size, Clip, Ink };

struct MeasureKey {
    QString font;  // QFont::toString(): every attribute that the measuring font takes from it
    QString text;
    QSize box;     // units
    int flags = 0;
    Measure what = Measure::Size;
    bool operator==(const MeasureKey&) const = default;
};

size_t qHash(const MeasureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.box.width(), key.box.height(), key.flags, int(key.what));
}

// A store run lays out the same captions, headings and many equal amounts for every employee, and
// laying a text out to measure it costs more than painting it: each thread keeps what it measured.
// Measuring depends only on the key (one measuring device, fixed font substitutions), so a kept
// result is the one measuring again would give. The amounts of a large run vary without end, so the
// texts are kept in two generations: a full one becomes the older, the older is let go, and a text
// found in the older one moves to the newer - what every page measures stays.
template <typename Measuring>
QRectF measured(MeasureKey&& key, Measuring measure)
{
    constexpr qsizetype generation = 2048;
    thread_local QHash<MeasureKey, QRectF> newer, older;
    if (const auto it = newer.constFind(key); it != newer.cend())
        return *it;
    const auto old = older.constFind(key);
    const QRectF result = old != older.cend() ? *old : measure();
    newer.insert(std::move(key), result);
    if (newer.size() >= generation) {
        older = std::move(newer);
        newer = {};
    }
    return result;
}

} // namespace

Renderer::Renderer(Layout& layout) : layout_(layout) { installFontSubstitutions(); }

QSizeF Renderer::measureText(const QString& text, const QFont& font, int wrapWidth)
{
    const QRectF size = measured({font.toString(), text, QSize(wrapWidth, 0), 0, Measure::Size}, [&] {
        if (!ScriptText::isPlain(text, font)) {
            const QRectF laidOut = ScriptText(text, font, &measuringDevice(), wrapWidth > 0 ? unitsToPx(wrapWidth) : 0).bounds();
            return QRectF(0, 0, pxToUnits(laidOut.width()), pxToUnits(laidOut.height()));
        }
        const QFontMetricsF fm(drawingFont(font), &measuringDevice());
        if (wrapWidth <= 0) {
            // As wide as the painter lays the line out, which can pass the sum of the advances.
            const QRectF laidOut = fm.boundingRect(QRectF(0, 0, 1e9, 1e9), Qt::TextSingleLine | Qt::AlignLeft, text);
            return QRectF(0, 0, pxToUnits(std::max(laidOut.width(), fm.horizontalAdvance(text))), pxToUnits(fm.height()));
        }
        const QRectF r = fm.boundingRect(QRectF(0, 0, unitsToPx(wrapWidth), 1e9), Qt::TextWordWrap | Qt::AlignLeft,
                                         text.isEmpty() ? QStringLiteral(" ") : text);
        return QRectF(0, 0, pxToUnits(r.width()), pxToUnits(r.height()));
    });
    return size.size();
}

bool Renderer::isClipped(const RenderItem& item)
{
    if (!item.visible || !isTextual(item.kind) || item.text.isEmpty())
        return false;
    const QRectF box(0, 0, unitsToPx(item.rect.width()), unitsToPx(item.rect.height()));
    const int flags = item.wordWrap ? Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop : Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;
    // Measured as the painter lays the text out: one line, or lines broken at the box's width (a word
    // longer than the width stays whole and sticks out).
    const QRectF needed = measured({item.font.toString(), item.text, item.rect.size(), flags, Measure::Clip}, [&] {
        if (!ScriptText::isPlain(item.text, item.font))
            return ScriptText(item.text, item.font, &measuringDevice(), item.wordWrap ? box.width() : 0).bounds();
        const QFontMetricsF fm(drawingFont(item.font), &measuringDevice());
        return fm.boundingRect(QRectF(0, 0, box.width(), 1e9), flags, item.text);
    });
    // Half a device dot of slack for the rounding of the box to whole units.
    constexpr double slack = 0.5;
    return needed.width() > box.width() + slack || needed.height() > box.height() + slack;
}

QRect Renderer::inkRect(const RenderItem& item)
{
    if (!item.visible || !isTextual(item.kind) || item.text.trimmed().isEmpty())
        return {};
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (item.alignment == Align::Right)
        horizontal = Qt::AlignRight;
    else if (item.alignment == Align::Center)
        horizontal = Qt::AlignHCenter;
    const int flags = static_cast<int>(horizontal) | Qt::AlignTop |
                      (item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    // Where the glyphs lie within the box, in device dots.
    const QRectF used = measured({item.font.toString(), item.text, item.rect.size(), flags, Measure::Ink}, [&] {
        const QFontMetricsF fm(drawingFont(item.font), &measuringDevice());
        const QRectF box(0, 0, unitsToPx(item.rect.width()), unitsToPx(item.rect.height()));
        if (!ScriptText::isPlain(item.text, item.font))
            return ScriptText(item.text, item.font, &measuringDevice(), item.wordWrap ? box.width() : 0)
                .ink(box.width(), item.alignment);
        const QString& drawn = item.text;
        QRectF inBox = fm.boundingRect(box, flags, drawn);
        // Blanks around a one-line text take no ink.
        const QStringView inked = QStringView(drawn).trimmed();
        if (!item.wordWrap && inked.size() < drawn.size()) {
            const qsizetype start = drawn.indexOf(inked);
            inBox.adjust(fm.horizontalAdvance(drawn.left(start)), 0,
                         -fm.horizontalAdvance(drawn.mid(start + inked.size())), 0);
        }
        if (item.wordWrap) {
            // From the top of the capitals to the bottom of the descenders.
            inBox.setTop(inBox.top() + fm.ascent() - fm.capHeight());
            inBox.setBottom(inBox.bottom() - (fm.height() - fm.ascent() - fm.descent()));
        } else {
            // As high as its glyphs: a rule of dashes takes only the height of its strokes.
            const QRectF glyphs = fm.tightBoundingRect(inked.toString());
            const qreal baseline = inBox.top() + fm.ascent();
            inBox.setTop(baseline + glyphs.top());
            inBox.setBottom(baseline + glyphs.bottom());
        }
        return inBox;
    });
    const QRectF onSheet(item.rect.left() + pxToUnits(used.left()), item.rect.top() + pxToUnits(used.top()),
                         pxToUnits(used.width()), pxToUnits(used.height()));
    // The painter cuts a text at its box.
    return onSheet.toAlignedRect().intersected(item.rect);
}

QFont Renderer::fittingFont(const QString& text, const QFont& font, QSize box, bool wordWrap)
{
    // Half-point steps down to 5 points, the smallest print a form still reads in.
    constexpr double smallest = 5.0;
    RenderItem trial;
    trial.text = text;
    trial.font = font;
    trial.wordWrap = wordWrap;
    // One line is fitted by its width alone: a script whose font has a taller line than the report's
    // keeps its size and is given that line.
    trial.rect = QRect(QPoint(0, 0), wordWrap ? box : QSize(box.width(), std::numeric_limits<int>::max() / 2));
    double points = font.pointSizeF();
    while (points - 0.5 >= smallest && isClipped(trial)) {
        points -= 0.5;
        trial.font.setPointSizeF(points);
    }
    return trial.font;
}

int Renderer::lineHeight(const QFont& font)
{
    const QFontMetricsF fm(drawingFont(font), &measuringDevice());
    return static_cast<int>(std::ceil(pxToUnits(fm.height())));
}

RenderedReport Renderer::render()
{
    printTime_ = layout_.printDateTime().isValid() ? layout_.printDateTime() : QDateTime::currentDateTime();
    const Layout::State initial = layout_.captureState();
    RenderedReport out;
    out.documentName = layout_.documentName();
    out.page = layout_.page();
    knownPageCount_ = 0;
    if (layout_.usesPageCount()) {
        RenderedReport counting;
        runPass(counting);
        layout_.restoreState(initial);
        knownPageCount_ = counting.pageCount();
    }
    runPass(out);
    layout_.restoreState(initial);
    return out;
}

void Renderer::runPass(RenderedReport& out)
{
    out_ = &out;
    out.pages.clear();
    calcs_.clear();
    auto& groups = layout_.groups_;
    inGroup_.assign(groups.size(), false);
    if (layout_.beforeRender_)
        layout_.beforeRender_();

    DataSource* main = layout_.mainSource();
    const int rows = main ? main->rowCount() : 1;
    if (main)
        main->first();
    startPage(false);

    std::vector<QVariant> keys(groups.size());
    const int n = static_cast<int>(groups.size());
    std::optional<Trial> trial;
    int i = 0;
    int startLevel = 0;  // the outermost group whose header begins at row i; -1 when none begins
    // Places the footers from the innermost group out to `level`. False when the kept-together group
    // among them ran over the page it began on: the run is then back at its first row on a new page.
    const auto closeGroups = [&](int level) {
        for (int g = n - 1; g >= level; --g) {
            if (!groups[g]->isActive())
                continue;
            placeBand(groups[g]->footer());
            inGroup_[g] = false;
            if (!trial || trial->group != g)
                continue;
            const bool ranOver = out_->pages.size() > trial->pages;
            const Trial tried = std::move(*trial);
            trial.reset();
            if (ranOver) {
                rollBack(tried, keys);
                endPage();
                startPage(true);
                i = tried.row;
                startLevel = g;
                return false;
            }
        }
        return true;
    };
    for (;;) {
        while (i < rows) {
            if (main)
                main->setCurrentRow(i);
            if (startLevel < 0) {
                int breakLevel = -1;
                for (int g = 0; g < n; ++g) {
                    if (groups[g]->isActive() && groups[g]->currentBreakValue() != keys[g]) {
                        breakLevel = g;
                        break;
                    }
                }
                if (breakLevel >= 0) {
                    if (main)
                        main->setCurrentRow(i - 1);
                    if (!closeGroups(breakLevel))
                        continue;
                    if (main)
                        main->setCurrentRow(i);
                    bool newPage = false;
                    for (int g = breakLevel; g < n; ++g)
                        newPage = newPage || (groups[g]->isActive() && groups[g]->newPage());
                    if (newPage && pageHasBody_) {
                        endPage();
                        startPage(false);
                    }
                    startLevel = breakLevel;
                }
            }
            for (int g = std::max(startLevel, 0); startLevel >= 0 && g < n; ++g) {
                if (!groups[g]->isActive())
                    continue;
                // A group at the top of a page has nowhere better to go.
                if (!trial && groups[g]->keepTogether() && pageHasBody_)
                    trial = Trial{g, i, out_->pages.size(), page().items.size(), y_, pageHasBody_, inGroup_, calcs_,
                                  keys, layout_.captureState()};
                keys[g] = groups[g]->currentBreakValue();
                resetCalcs(groups[g]->name());
                placeBand(groups[g]->header());
                inGroup_[g] = true;
            }
            startLevel = -1;
            placeBand(layout_.detail(), true);
            ++i;
        }
        if (rows <= 0 || closeGroups(0))
            break;
    }
    Band& summary = layout_.summary();
    if (summary.newPage() && summary.isVisible() && pageHasBody_) {
        endPage();
        startPage(false);
    }
    placeBand(summary);
    endPage();
    out_ = nullptr;
}

void Renderer::rollBack(const Trial& trial, std::vector<QVariant>& keys)
{
    out_->pages.resize(trial.pages);
    page().items.resize(trial.items);
    y_ = trial.y;
    pageHasBody_ = trial.pageHasBody;
    inGroup_ = trial.inGroup;
    calcs_ = trial.calcs;
    keys = trial.keys;
    layout_.restoreState(trial.state);
}

bool Renderer::isBodyBand(const Band& band) const
{
    return band.kind() != BandKind::PageHeader && band.kind() != BandKind::PageFooter;
}

int Renderer::bodyBottom() const
{
    const PageSetup& p = layout_.page();
    const Band& footer = layout_.pageFooter_;
    return p.pageSize().height() - p.margins().bottom - (footer.isVisible() ? footer.height() : 0);
}

void Renderer::startPage(bool continuingGroup)
{
    RenderPage page;
    page.number = static_cast<int>(out_->pages.size()) + 1;
    out_->pages.push_back(std::move(page));
    y_ = layout_.page().margins().top;
    pageHasBody_ = false;
    placeBand(layout_.pageHeader());
    if (out_->pages.size() == 1)
        placeBand(layout_.title());
    if (continuingGroup) {
        auto& groups = layout_.groups_;
        for (size_t g = 0; g < groups.size(); ++g)
            if (inGroup_[g] && groups[g]->reprintHeader())
                placeBand(groups[g]->header());
    }
    pageHasBody_ = false;
}

void Renderer::endPage()
{
    Band& footer = layout_.pageFooter();
    y_ = layout_.page().pageSize().height() - layout_.page().margins().bottom - footer.height();
    placeBand(footer);
}

void Renderer::placeBand(Band& band, bool detail)
{
    if (!detail && band.elements().empty() && band.height() == 0 && !band.beforePrintHandler())
        return;
    if (band.beforePrintHandler())
        band.beforePrintHandler()(band);
    if (!band.isVisible())
        return;
    if (detail)
        accumulate();
    Evaluated ev = evaluate(band);
    if (isBodyBand(band) && pageHasBody_ && y_ + ev.height > bodyBottom()) {
        endPage();
        startPage(true);
    }
    const int left = layout_.page().margins().left;
    for (auto& item : ev.items)
        item.rect.translate(left, y_);
    for (const auto& [index, element] : ev.pageVariables) {
        QString text = systemVariableText(*element);
        if (element->textHandler())
            element->textHandler()(*element, text);
        ev.items[index].text = text;
    }
    for (auto& item : ev.items) {
        item.clipped = isClipped(item);
        item.ink = inkRect(item);
    }
    auto& items = page().items;
    items.insert(items.end(), std::make_move_iterator(ev.items.begin()), std::make_move_iterator(ev.items.end()));
    y_ += ev.height;
    if (isBodyBand(band))
        pageHasBody_ = true;
}

Renderer::Evaluated Renderer::evaluate(Band& band)
{
    Evaluated ev;
    ev.height = band.height();
    // Print handlers first, all of them, so that a handler may show or hide any element of its band
    // whatever their order; then the texts; then the items from what the handlers left.
    for (const auto& ptr : band.elements())
        if (ptr->beforePrintHandler())
            ptr->beforePrintHandler()(*ptr);
    std::vector<QString> texts;
    texts.reserve(band.elements().size());
    for (const auto& ptr : band.elements()) {
        RenderItem scratch;
        if (isTextual(ptr->kind()))
            evaluateText(*ptr, scratch);
        texts.push_back(scratch.text);
    }
    for (size_t i = 0; i < band.elements().size(); ++i) {
        Element& e = *band.elements()[i];
        const auto& p = e.properties();
        RenderItem item;
        item.kind = e.kind();
        item.name = e.name();
        item.band = band.kind();
        item.rect = p.geometry;
        item.text = texts[i];
        item.font = p.font;
        item.alignment = p.alignment;
        item.wordWrap = p.wordWrap;
        item.visible = p.visible;
        item.textColor = p.textColor;
        item.background = p.background;
        item.linePosition = p.linePosition;
        item.penWidth = p.penWidth;
        item.doubleLine = p.doubleLine;
        item.penColor = p.penColor;
        item.brush = p.brush;
        item.brushColor = p.brushColor;
        if (e.kind() == ElementKind::CheckBox) {
            if (!p.field.isEmpty()) {
                DataSource* src = layout_.source(p.source);
                e.value_ = src ? src->value(p.field) : QVariant();
                item.checked = truthy(e.value_);
            } else {
                item.checked = p.checked;
            }
        }
        if (isPageVariable(e))
            ev.pageVariables.emplace_back(ev.items.size(), &e);
        if (isTextual(e.kind())) {
            QRect r = item.rect;
            if (p.autoSize)
                r.setWidth(static_cast<int>(std::ceil(measureText(item.text, item.font, 0).width())));
            if (r.height() <= 0)
                r.setHeight(lineHeight(item.font));
            if (p.shrinkToFit)
                item.font = fittingFont(item.text, item.font, r.size(), p.wordWrap);
            // A line in a script whose font reaches lower than the report's is given its own height.
            if (!p.wordWrap && !ScriptText::isPlain(item.text, item.font))
                r.setHeight(std::max(r.height(), static_cast<int>(std::ceil(measureText(item.text, item.font, 0).height()))));
            if (p.wordWrap && p.stretch && r.width() > 0) {
                const int needed =
                    static_cast<int>(std::ceil(measureText(item.text, item.font, r.width()).height()));
                if (needed > r.height())
                    r.setHeight(needed);
                if (item.visible)
                    ev.height = std::max(ev.height, r.bottom() + 1);
            }
            item.rect = r;
        }
        ev.items.push_back(std::move(item));
    }
    return ev;
}

void Renderer::evaluateText(Element& e, RenderItem& item)
{
    const auto& p = e.properties();
    QString text;
    switch (e.kind()) {
    case ElementKind::Label:
    case ElementKind::Variable:
        e.value_ = p.caption;
        text = p.caption;
        break;
    case ElementKind::DataText:
    case ElementKind::Memo:
        if (p.field.isEmpty()) {
            e.value_ = p.caption;
            text = p.caption;
        } else {
            DataSource* src = layout_.source(p.source);
            e.value_ = src ? src->value(p.field) : QVariant();
            text = formatValue(p.format, e.value_);
        }
        break;
    case ElementKind::SystemVariable:
        text = systemVariableText(e);
        break;
    case ElementKind::Calc: {
        const Accumulator acc = calcs_.value(&e);
        if (e.calcKind() == CalcKind::Count) {
            e.value_ = acc.count;
            text = formatNumber(p.format, acc.count);
        } else {
            e.value_ = formatScaled(QString(), acc.sum, 4);
            text = formatScaled(p.format, acc.sum, 4);
        }
        break;
    }
    default: break;
    }
    if (e.textHandler())
        e.textHandler()(e, text);
    item.text = text;
}

QString Renderer::systemVariableText(const Element& e) const
{
    const QString& format = e.properties().format;
    const int pageNo = out_ ? out_->pageCount() : 0;
    const QString count = knownPageCount_ > 0 ? QString::number(knownPageCount_) : QString::number(pageNo);
    switch (e.systemVariable()) {
    case SystemVariableKind::PrintDate:
        return formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format, printTime_);
    case SystemVariableKind::PrintTime:
        return formatDateTime(format.isEmpty() ? QStringLiteral("hh:nn:ss") : format, printTime_);
    case SystemVariableKind::PrintDateTime:
        return formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : format, printTime_);
    case SystemVariableKind::PageNumber: return QString::number(pageNo);
    case SystemVariableKind::PageCount: return count;
    case SystemVariableKind::PageNumberDesc: return QStringLiteral("Page %1").arg(pageNo);
    case SystemVariableKind::PageSetDesc: return QStringLiteral("Page %1 of %2").arg(pageNo).arg(count);
    }
    return QString();
}

void Renderer::accumulate()
{
    auto visit = [this](Band& band) {
        for (const auto& ptr : band.elements()) {
            Element& e = *ptr;
            if (e.kind() != ElementKind::Calc)
                continue;
            Accumulator& acc = calcs_[&e];
            ++acc.count;
            if (e.calcKind() == CalcKind::Sum) {
                DataSource* main = layout_.mainSource();
                qint64 v = 0;
                if (main && toScaled(main->value(e.field()), 4, v))
                    acc.sum += v;
            }
        }
    };
    for (Band* b : layout_.allBands())
        visit(*b);
}

void Renderer::resetCalcs(const QString& group)
{
    for (auto it = calcs_.begin(); it != calcs_.end(); ++it)
        if (it.key()->resetGroup() == group)
            it.value() = Accumulator{};
}

} // namespace report
