// Playback of the command list from the host, and the list's text editor.
#include "tmain.h"

#include "editor/commandlistmodel.h"
#include "playback/hostplayback.h"
#include "playback/tsvformmemodata.h"
#include "ui/listgrid.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Double clicks anywhere on the grid's viewport: on a cell or on the empty area below.
class DoubleClickFilter final : public QObject
{
public:
    DoubleClickFilter(QAbstractItemView *view, std::function<void(bool onCell)> onDoubleClick)
        : QObject(view)
        , m_view(view)
        , m_viewport(view->viewport())
        , m_onDoubleClick(std::move(onDoubleClick))
    {
        m_viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the pointer is compared: the view may be half destroyed when its
        // viewport sends its last events.
        if (event->type() == QEvent::MouseButtonDblClick && watched == m_viewport) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                m_onDoubleClick(m_view->indexAt(mouse->position().toPoint()).isValid());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView *m_view;
    QObject *m_viewport;
    std::function<void(bool)> m_onDoubleClick;
};

} // namespace

void Tmain::connectPlayback()
{
    HostPlayback::Hooks hooks;
    hooks.rowCount = [this] { return CommandList->count(); };
    hooks.line = [this](int row) { return CommandList->line(row); };
    hooks.linkOpen = [this] { return LinkIsOpen(); };
    hooks.playRow = [this](int row, const QString &line) { playRow(row, line); };
    hooks.showTime = [this](qint64 time) { Edittime->setText(QString::number(time)); };
    hooks.ended = [this](HostPlayback::End end) {
        applyPlayCaptions();
        if (end == HostPlayback::End::Finished)
            ShowTaost(LangString(QStringLiteral("Tmain.PlayFinish")), 2);
        else if (end == HostPlayback::End::ListEmpty)
            ShowTaost(LangString(QStringLiteral("Tmain.Listisempty")), 2);
        // LinkLost: LinkIsOpen has said so.
    };
    TMplay = new HostPlayback(std::move(hooks), this);

    btnplay->setEnabled(true);
    btncplay->setEnabled(true);
    connect(btnplay, &QPushButton::clicked, this, &Tmain::btnplayClick);
    connect(btncplay, &QPushButton::clicked, this, &Tmain::btncplayClick);
    // A lost link ends playback at once; the link's own toast tells why.
    connect(&m_links, &LinkManager::tcpLost, this, &Tmain::stopPlay);
    connect(&m_links, &LinkManager::serialLost, this, &Tmain::stopPlay);
    connect(&m_links, &LinkManager::serialStateChanged, this, [this](bool open) {
        if (!open)
            stopPlay();
    });

    Menuedit->setEnabled(true);
    connect(Menuedit, &QAction::triggered, this, &Tmain::MenueditClick);
    new DoubleClickFilter(GridCmd, [this](bool onCell) {
        if (onCell)
            GridCmdCellDblClick();
        else
            GridCmdDblClick();
    });
}

void Tmain::btnplayClick()
{
    startOrStopPlay(false);
}

void Tmain::btncplayClick()
{
    startOrStopPlay(true);
}

void Tmain::startOrStopPlay(bool cycle)
{
    if (CommandList->count() == 0) {
        stopPlay();
        ShowTaost(LangString(QStringLiteral("Tmain.Listisempty")), 2);
        return;
    }
    if (!LinkIsOpen())
        return;
    if (TMplay->isActive()) {
        stopPlay();
        return;
    }
    // Rows sent into a download would end up in the board's file.
    if (!listEditable())
        return;
    TMplay->start(cycle);
    applyPlayCaptions();
}

void Tmain::stopPlay()
{
    if (!TMplay->isActive())
        return;
    TMplay->stop();
    applyPlayCaptions();
}

void Tmain::applyPlayCaptions()
{
    const bool active = TMplay && TMplay->isActive();
    const bool cycle = active && TMplay->Playxh();
    btnplay->setText(LangString(active && !cycle ? QStringLiteral("Tmain.Stop") : QStringLiteral("Tmain.Play")));
    btncplay->setText(LangString(cycle ? QStringLiteral("Tmain.Stop") : QStringLiteral("Tmain.CyclePlay")));
}

void Tmain::playRow(int row, const QString &line)
{
    // A download that began meanwhile owns the link: a row sent now would end up in
    // the board's file.
    if (!listEditable()) {
        stopPlay();
        return;
    }
    GridCmd->selectRow(row);
    m_dispatcher.state().donotsend = true;
    CmdtoServoPosition(line);
    m_dispatcher.state().donotsend = false;
    SendData(line + QStringLiteral("\r\n"));
}

void Tmain::MenueditClick()
{
    ShowMemoDataFrame();
}

void Tmain::GridCmdDblClick()
{
    ShowMemoDataFrame();
}

void Tmain::GridCmdCellDblClick()
{
    ShowMemoDataFrame();
}

void Tmain::ShowMemoDataFrame()
{
    // The editor replaces the whole list when it closes; not while a download reads it.
    if (TsvFormMemoData::MemoDataFrame() || !listEditable())
        return;
    ::ShowMemoDataFrame(pMsg, CommandList->lines(), [this](const QStringList &lines) {
        CommandList->setLines(lines);
        if (!lines.isEmpty())
            GridCmd->selectRow(int(lines.size()) - 1);
    });
}
