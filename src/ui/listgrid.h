#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QTableView>

#include <functional>

// A list grid: whole rows selected and still shown as selected without the focus,
// fixed 20-pixel rows, a 24-pixel header, grid lines, no resizing or moving of
// columns, a last column that fills the width less the other columns and 25, and
// never less room than three rows.
class ListGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListGrid)

public:
    explicit ListGrid(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Room for the header and kMinimumRows rows: a grid squeezed to its minimum still
    // shows some of its list.
    QSize minimumSizeHint() const override;
    static constexpr int kMinimumRows = 3;
    // Width of the first column; the second follows it.
    void setFirstColumnWidth(int width);
    void RecalcColumnWidth();
    // The user may resize and move the columns; once they have, the widths stay theirs.
    void setUserResizable();
    // Width of a column after the second; the second gives way to it.
    void setExtraColumnWidth(int column, int width);
    // Called with each cell editor the grid opens, e.g. to give it a validator.
    void setEditorSetup(std::function<void(QWidget *editor, const QModelIndex &index)> setup);
    void setupEditor(QWidget *editor, const QModelIndex &index) const;
    // Text colour of a column; black unless set.
    void setColumnColor(int column, const QColor &color);
    QColor columnColor(int column) const;

    // The selected row: the current row when it lies within the list, else -1.
    int selectedRow() const;
    // The row the user sees highlighted: the current row only while it is also
    // selected, else -1. Acting on a current row that is not shown would surprise.
    int highlightedRow() const;
    // Makes row the current, selected row and scrolls it into view.
    void selectRow(int row);

    // text elided on the right to width, as QFontMetrics::elidedText gives it.
    static QString elidedText(const QFontMetrics &metrics, const QString &text, int width);

signals:
    // A mouse press on a row (not a keyboard move, nor a click that extends the
    // selection with Shift or Ctrl).
    void rowClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_firstWidth = 41;
    bool m_recalculating = false;
    bool m_userSized = false;
    QHash<int, QColor> m_columnColors;
    QHash<int, int> m_extraWidths;
    std::function<void(QWidget *, const QModelIndex &)> m_editorSetup;
};
