// The File tab's rename and delete in the real window, against a board that answers the
// file list and records every line it receives: the names the rename command carries,
// the protected settings file, and the delete question's safe default.
#include "e2e/boardfiles.h"
#include "e2e/windowprobe.h"

#include <QApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Says who it is, lists the given files on "#FList#Flist" and answers nothing else.
class ListingBoard final : public QObject
{
public:
    explicit ListingBoard(const QStringList &files)
    {
        QStringList entries;
        for (const QString &name : files)
            entries << QStringLiteral(R"({"name":"%1","size":10})").arg(name);
        // The names go into the JSON unescaped, so they must hold no quote or backslash. For
        // "3.txt" the reply is {"FileList":[{"name":"3.txt","size":10}]} and a line end.
        m_list = QStringLiteral(R"({"FileList":[%1]})").arg(entries.join(u',')).toUtf8() + "\r\n";
        // No port is given, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            connect(m_peer, &QTcpSocket::readyRead, this, [this] {
                // Taken before the new data is appended, so the identity is sent once, on the read
                // that completes "#Veri+", even if the text arrives in pieces.
                const bool asked = m_received.contains("#Veri+");
                m_received += m_peer->readAll();
                if (!asked && m_received.contains("#Veri+"))
                    m_peer->write("#Veri+UART+OK+20240101\r\n");
                // The count runs over all text received so far, which is never cleared. The loop
                // answers two requests that arrive in one read with two lists.
                while (m_received.count("#FList#Flist\r\n") > m_listsSent) {
                    ++m_listsSent;
                    m_peer->write(m_list);
                }
            });
        });
    }

    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The line end is part of the search, so a longer name that merely begins the same way does
    // not match.
    bool receivedLine(const QByteArray &line) const { return m_received.contains(line + "\r\n"); }
    bool received(const QByteArray &text) const { return m_received.contains(text); }
    // Asks for the list and waits for it: whatever was sent before has arrived then.
    bool listed(Tmain *w, qsizetype count)
    {
        const int before = m_listsSent;
        w->storage().menufileRefreshClick();
        // The file count alone could already be right from an earlier list; the raised counter
        // proves that the board has read this request, and with it what was sent before on the
        // same connection.
        return QTest::qWaitFor([&] { return m_listsSent > before && w->storage().boardFiles()->count() == count; });
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_list;
    QByteArray m_received;
    int m_listsSent = 0;
};

Tmain *connectedTo(WindowProbe &probe, const ListingBoard &board)
{
    Tmain *w = probe.open({QStringLiteral("--connect"), board.url()});
    // The version is filled from the board's "#Veri+" reply, so it shows that both directions
    // work. Null on a time-out; callers must check before using the window.
    return QTest::qWaitFor([w] { return !w->link().identity().firmwareversion.isEmpty(); }) ? w : nullptr;
}

} // namespace

class TestBoardFileCommands final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row too, so a message box still closing from the previous row is not
    // taken for the next one's.
    void init() { QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame()); }

    void renameCarriesOneExtension_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "3.txt" << "walk" << QByteArray("#FRname-3.txt-walk.txt");
        QTest::newRow("typed with its extension") << "3.txt" << "stroll.txt" << QByteArray("#FRname-3.txt-stroll.txt");
        // The typed ".TXT" is recognised whatever its case and goes out as ".txt", not as
        // "Stroll.TXT.txt".
        QTest::newRow("typed extension in capitals")
            << "3.txt" << "Stroll.TXT" << QByteArray("#FRname-3.txt-Stroll.txt");
        // The old name must reach the board unchanged; only the new name has its extension
        // settled.
        QTest::newRow("a name that holds .txt twice")
            << "stroll.txt.txt" << "walk" << QByteArray("#FRname-stroll.txt.txt-walk.txt");
        QTest::newRow(".txt inside a name") << "a.txt-b.txt" << "c" << QByteArray("#FRname-a.txt-b.txt-c.txt");
    }

    void renameCarriesOneExtension()
    {
        QFETCH(QString, listed);
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        ListingBoard board({listed});
        WindowProbe probe;
        Tmain *w = connectedTo(probe, board);
        QVERIFY(w);
        QVERIFY(board.listed(w, 1));
        QVERIFY(selectFile(w, listed));
        w->storage().MenufilerenameClick();
        QVERIFY(answer(TMsgDlgBtn::mbYes, typed));
        QTRY_VERIFY(board.receivedLine(sent));
    }

    // "conf" can be neither renamed nor deleted, each refusal said; deleting asks with
    // "No" as the answer Enter gives.
    void settingsFileIsKeptAndEnterKeepsAFile()
    {
        ListingBoard board({QStringLiteral("3.txt"), QStringLiteral("conf")});
        WindowProbe probe;
        Tmain *w = connectedTo(probe, board);
        QVERIFY(w);
        // Without an active window there is no focus widget, and the check of the default button
        // below could not work.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(board.listed(w, 2));

        QVERIFY(selectFile(w, QStringLiteral("conf")));
        w->storage().MenufilerenameClick();
        QCOMPARE(probe.toast(), QStringLiteral("This is the board's system configuration file; it cannot be renamed."));
        w->storage().MenufiledelClick();
        QCOMPARE(probe.toast(), QStringLiteral("This is a system configuration files can not be deleted"));
        QVERIFY(!TMsgFrame::CurrentMsgFrame());

        QVERIFY(selectFile(w, QStringLiteral("3.txt")));
        w->storage().MenufiledelClick();
        TMsgFrame *box = TMsgFrame::CurrentMsgFrame();
        QVERIFY(box);
        QTRY_COMPARE(QApplication::focusWidget(), box->button(TMsgDlgBtn::mbNo));
        // The key goes to whatever has the focus, not to a chosen button, so this is what Enter
        // really does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
        // The board's list is fixed, so the count says nothing about a deletion. The round trip
        // matters: a delete command sent earlier would have arrived by now, which gives the two
        // absence checks their meaning.
        QVERIFY(board.listed(w, 2));
        QVERIFY(!board.receivedLine("#FDel-3.txt"));
        QVERIFY(!board.received("#FRname"));

        // The file is not selected again, so its selection has to survive the refresh just made.
        w->storage().MenufiledelClick();
        QVERIFY(answer(TMsgDlgBtn::mbYes));
        QTRY_VERIFY(board.receivedLine("#FDel-3.txt"));
    }
};

QTEST_MAIN(TestBoardFileCommands)
#include "tst_boardfilecommands.moc"
