#include "tsvformmemodata.h"

#include "editor/memotext.h"
#include "ui/messagelayer.h"

#include <QPlainTextEdit>
#include <QResizeEvent>

namespace {
constexpr int kWidthLess = 50;
constexpr int kHeightLess = 150;
constexpr qreal kDimOpacity = 0.07; // lighter than other dialogs: the list stays readable beneath
constexpr int kMemoMargin = 8;

QSize panelSizeFor(const QWidget *window)
{
    return window ? QSize(window->width() - kWidthLess, window->height() - kHeightLess) : QSize();
}
} // namespace

TsvFormMemoData::TsvFormMemoData(MessageLayer *layer, const QStringList &lines, ClosedProc closed)
    : DialogFrame(layer, QStringLiteral("TsvFormMemoData"),
                  Look{panelSizeFor(layer->parentWidget()), kDimOpacity, true, 20, Qt::black, Qt::white})
    , m_window(layer->parentWidget())
    , m_closed(std::move(closed))
{
    cmdmemo = new QPlainTextEdit(pDialogs);
    cmdmemo->setObjectName(QStringLiteral("cmdmemo"));
    // Command lines are long and must read as one line each.
    cmdmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    cmdmemo->setPlainText(MemoText::fromLines(lines));
    dialogsResized();
}

void TsvFormMemoData::btExitClick()
{
    // A second click while the frame goes must not replace the list again.
    if (isClosing())
        return;
    if (m_closed)
        m_closed(MemoText::toLines(cmdmemo->toPlainText()));
    DialogFrame::btExitClick();
}

void TsvFormMemoData::resizeEvent(QResizeEvent *event)
{
    DialogFrame::resizeEvent(event);
    FrameResize();
}

void TsvFormMemoData::FrameResize()
{
    // After the shared rule, which only ever shrinks the panel: it follows the window
    // both ways.
    const QSize size = panelSizeFor(m_window);
    if (size.isValid())
        pDialogs->resize(size);
}

void TsvFormMemoData::dialogsResized()
{
    if (cmdmemo)
        cmdmemo->setGeometry(pDialogs->rect().adjusted(kMemoMargin, kMemoMargin + 6, -kMemoMargin, -kMemoMargin));
}

TsvFormMemoData *ShowMemoDataFrame(MessageLayer *layer, const QStringList &lines, TsvFormMemoData::ClosedProc closed)
{
    TsvFormMemoData *frame = DialogFrame::showOnce<TsvFormMemoData>(layer, lines, std::move(closed));
    if (frame)
        frame->memo()->setFocus(Qt::OtherFocusReason);
    return frame;
}
