/*
 * Shows a table whose cells are painted by its own delegate and whose second column takes the
 * width the others leave. Setting a model, adding columns, changing a stored width or resizing the
 * grid leads to RecalcColumnWidth, until a width change from elsewhere ends the automatic layout.
 * The delegate calls back into the grid for column colours, eliding and editor setup, so it has to
 * be a child of a ListGrid.
 */
#include "listgrid.h"

#include <QResizeEvent>
#include <QScopedValueRollback>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Text from the cell's left edge, centred vertically, in the colour the model gives.
class GridTextDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Selection wins over the model's background colour, and selected text takes the palette's
    // colour instead of the column's.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Active, QPalette::Highlight));
        else if (const QVariant mark = index.data(Qt::BackgroundRole); mark.typeId() == QMetaType::QColor)
            painter->fillRect(option.rect, mark.value<QColor>());
        // The cast is unchecked and relies on the constructor passing the grid as the delegate's
        // parent.
        const auto *grid = static_cast<const ListGrid *>(parent());
        painter->setPen(selected ? option.palette.color(QPalette::Active, QPalette::HighlightedText)
                                 : grid->columnColor(index.column()));
        painter->setFont(option.font);
        // The text gets 3 pixels less than the cell: 97 in a cell 100 wide.
        const QRect r = option.rect.adjusted(2, 0, -1, 0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          elided(option, index.data().toString(), r.width()));
    }

    // Rows keep their texts when a row above them comes or goes, and eliding shapes the
    // text again: a long text's elided form is kept, for its width and the grid's font.
    QString elided(const QStyleOptionViewItem &option, const QString &text, int width) const
    {
        if (text.size() < kKeptFrom)
            return ListGrid::elidedText(option.fontMetrics, text, width);
        // The key holds only width and text, so a change of font must empty the cache. A full
        // cache is also dropped whole, which bounds its size without tracking which entries are
        // old.
        if (m_elided.size() >= kKept || option.font != m_elidedFont) {
            m_elided.clear();
            m_elidedFont = option.font;
        }
        const std::pair<int, QString> key(width, text);
        auto it = m_elided.constFind(key);
        if (it == m_elided.cend())
            it = m_elided.insert(key, ListGrid::elidedText(option.fontMetrics, text, width));
        return *it;
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Here parent names the editor's parent widget, so the grid must be reached through
        // this->parent().
        static_cast<const ListGrid *>(this->parent())->setupEditor(editor, index);
        return editor;
    }

private:
    static constexpr qsizetype kKeptFrom = 24; // shorter texts elide in no time
    static constexpr qsizetype kKept = 512;    // a few screens of rows
    // Mutable because paint is const yet fills the cache.
    mutable QHash<std::pair<int, QString>, QString> m_elided;
    mutable QFont m_elidedFont;
};

} // namespace

ListGrid::ListGrid(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new GridTextDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(20);
    horizontalHeader()->setFixedHeight(24);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The selection stays visible when the grid has no focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

QSize ListGrid::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    // The fixed header height is also its minimum, so this gives 24 + 3 * 20 = 84 pixels before
    // the frame is added.
    const int rows = horizontalHeader()->minimumHeight() + kMinimumRows * verticalHeader()->defaultSectionSize();
    return {QTableView::minimumSizeHint().width(), rows + frame};
}

void ListGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // This puts the columns back to Fixed on each call, so setUserResizable has to come after
    // setModel to take effect.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    if (model)
        connect(model, &QAbstractItemModel::columnsInserted, this, &ListGrid::RecalcColumnWidth);
    RecalcColumnWidth();
}

void ListGrid::setFirstColumnWidth(int width)
{
    m_firstWidth = width;
    RecalcColumnWidth();
}

void ListGrid::RecalcColumnWidth()
{
    // Without a second column there is nothing to stretch. Once m_userSized is set, new widths are
    // still stored by the setters but no longer applied.
    if (!model() || model()->columnCount() < 2 || m_userSized)
        return;
    // setColumnWidth makes the header emit sectionResized during the call; the flag keeps the
    // handler in setUserResizable from taking these changes for the user's. It is reset on leaving
    // the function.
    const QScopedValueRollback recalc(m_recalculating, true);
    setColumnWidth(0, m_firstWidth);
    int extra = 0;
    for (int column = 2; column < model()->columnCount(); ++column) {
        // Columns from the third on are 60 pixels wide unless setExtraColumnWidth gave another
        // width.
        const int w = m_extraWidths.value(column, 60);
        setColumnWidth(column, w);
        extra += w;
    }
    // In a grid 400 wide with one extra column of 60, the second column gets 400 - 41 - 60 - 25 =
    // 274 pixels. When the others already use up the width, it gets 0 rather than a negative
    // number.
    setColumnWidth(1, std::max(0, width() - m_firstWidth - extra - 25));
}

void ListGrid::setExtraColumnWidth(int column, int width)
{
    m_extraWidths.insert(column, width);
    RecalcColumnWidth();
}

void ListGrid::setEditorSetup(std::function<void(QWidget *, const QModelIndex &)> setup)
{
    m_editorSetup = std::move(setup);
}

void ListGrid::setupEditor(QWidget *editor, const QModelIndex &index) const
{
    // The setup function is optional, and the base delegate may return no editor; in either case
    // nothing is called.
    if (m_editorSetup && editor)
        m_editorSetup(editor, index);
}

void ListGrid::setUserResizable()
{
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(true);
    // Any width change outside RecalcColumnWidth counts as the user's, and nothing clears the flag
    // afterwards.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_recalculating)
            m_userSized = true;
    });
}

void ListGrid::setColumnColor(int column, const QColor &color)
{
    m_columnColors.insert(column, color);
    // The delegate reads the colour while painting, so cells already on screen need a repaint.
    viewport()->update();
}

QColor ListGrid::columnColor(int column) const
{
    return m_columnColors.value(column, QColor(Qt::black));
}

int ListGrid::selectedRow() const
{
    // An invalid current index has row -1, which the range check turns into the "none" result.
    const int row = currentIndex().row();
    return model() && row >= 0 && row < model()->rowCount() ? row : -1;
}

int ListGrid::highlightedRow() const
{
    const int row = selectedRow();
    return row >= 0 && selectionModel() && selectionModel()->isRowSelected(row, QModelIndex()) ? row : -1;
}

void ListGrid::selectRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(row, 0);
    // Moving the current index and the selection in one call keeps selectedRow and highlightedRow
    // in agreement.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

QString ListGrid::elidedText(const QFontMetrics &metrics, const QString &text, int width)
{
    // Eliding shapes the whole text, and a command line is many times longer than its
    // cell: a head of the text that cannot fit either elides to the same, for a fraction
    // of the cost. A head that fits after all (narrow characters) leaves the whole text.
    const qsizetype head = 2 * qsizetype(std::max(0, width) / std::max(1, metrics.averageCharWidth())) + 8;
    // With width 100 and an average character of 8, head is 2 * 12 + 8 = 32, so only texts of 34
    // or more units are cut. The extra 1 leaves room for the longer cut below.
    if (text.size() > head + 1) {
        // Cutting between the halves of a surrogate pair would leave a broken character, so the
        // cut then takes one unit more.
        const QString cut = text.left(text.at(head - 1).isHighSurrogate() ? head + 1 : head);
        if (QString shown = metrics.elidedText(cut, Qt::ElideRight, width); shown != cut)
            return shown;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void ListGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Column widths depend on the width alone, so a change of height needs no new layout.
    if (event->size().width() != event->oldSize().width())
        RecalcColumnWidth();
}

void ListGrid::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first so that the pressed row is already current and selected when
    // rowClicked is emitted. A press on the empty area below the rows emits nothing.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()
        && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        emit rowClicked();
}
