/*
 * Builds a window with two read-only text boxes, one for received and one for sent text, and
 * appends to them as the link's traffic is passed in. Raw chunks join the existing text directly,
 * while log lines start a paragraph of their own in the received box. A repeating timer keeps both
 * boxes short as long as AutoClear is ticked, and an event filter lets the user empty either one
 * by hand.
 */
#include "tdebugform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {
QPlainTextEdit *makeMemo(const QString &name)
{
    auto *memo = new QPlainTextEdit;
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setFont(QFont(QStringLiteral("monospace"), 9));
    return memo;
}

// Inserts at the end of the document through a cursor of its own, so the user's selection and
// caret are not used as the insertion point. Unlike appendPlainText() it adds no paragraph break:
// the chunks "ab" and "cd" show as "abcd".
void appendRaw(QPlainTextEdit *memo, QString text)
{
    // Lines end in CR LF on the wire; the memo breaks lines at LF alone. NUL bytes
    // from a confused board would cut the text short, so they show as a symbol.
    text.remove(u'\r');
    text.replace(QChar(0), QChar(0x2400));
    QTextCursor c(memo->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    // Read after the insert, because new lines raise the scroll bar's maximum.
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}
} // namespace

TDebugForm::TDebugForm(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TDebugForm"));
    // Closing destroys the window, so whoever keeps a pointer to it must let go when closed() is
    // emitted.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Debug"));
    resize(204, 680);

    auto *label1 = new QLabel(QStringLiteral("Receive Data :"));
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("Send Data :"));
    label2->setObjectName(QStringLiteral("Label2"));
    m_memoRX = makeMemo(QStringLiteral("MemoRX"));
    m_memoTX = makeMemo(QStringLiteral("MemoTX"));
    m_otherData = new QCheckBox(QStringLiteral("Other Data"));
    m_otherData->setObjectName(QStringLiteral("CheckOtherData"));
    m_autoClear = new QCheckBox(QStringLiteral("AutoClear"));
    m_autoClear->setObjectName(QStringLiteral("AutoClear"));
    m_autoClear->setChecked(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label1);
    layout->addWidget(m_memoRX, 3);
    layout->addWidget(label2);
    layout->addWidget(m_memoTX, 1);
    layout->addWidget(m_otherData);
    layout->addWidget(m_autoClear);

    // A double-click empties a memo.
    m_memoRX->viewport()->installEventFilter(this);
    // A scroll area gets its mouse events on the viewport, so a filter on the memo itself would
    // not see the double-click.
    m_memoTX->viewport()->installEventFilter(this);

    m_debugTimer1.setInterval(250ms);
    connect(&m_debugTimer1, &QTimer::timeout, this, &TDebugForm::DebugTimer1Timer);
    m_debugTimer1.start();
}

void TDebugForm::appendReceived(const QString &text)
{
    appendRaw(m_memoRX, text);
}

void TDebugForm::appendSent(const QString &text)
{
    appendRaw(m_memoTX, text);
}

void TDebugForm::appendLogLine(const QString &line)
{
    if (m_otherData->isChecked())
        m_memoRX->appendPlainText(line);
}

QString TDebugForm::receivedText() const
{
    return m_memoRX->toPlainText();
}

QString TDebugForm::sentText() const
{
    return m_memoTX->toPlainText();
}

void TDebugForm::DebugTimer1Timer()
{
    if (!m_autoClear->isChecked())
        return;
    // characterCount() counts the final paragraph separator as well.
    for (QPlainTextEdit *memo : {m_memoTX, m_memoRX}) {
        // An empty document counts 1, hence the subtraction: 2000 characters stay, 2001 empty the
        // whole memo rather than trimming its oldest part.
        if (memo->document()->characterCount() - 1 > kAutoClearLimit)
            memo->clear();
    }
}

void TDebugForm::closeEvent(QCloseEvent *event)
{
    // Emitted ahead of the base handler, while the window and its memos still exist, so a directly
    // connected slot can still read their text.
    emit closed();
    QWidget::closeEvent(event);
}

bool TDebugForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_memoRX->viewport())
            m_memoRX->clear();
        else if (watched == m_memoTX->viewport())
            m_memoTX->clear();
    }
    // The double-click is not swallowed: the base returns false and the memo handles the event as
    // usual, by then on an empty document.
    return QWidget::eventFilter(watched, event);
}
