// The port diagnosis on prepared situations: the facts come from a fake system, so
// every reason a port fails can be shown without the hardware or the users for it.
#include "link/portdiagnosis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The group's number in the fake system. It must match the device node's group for the membership
// rows in permission_data() to mean anything.
constexpr uint kDialout = 20;

// A system with one user ("ann", uid 1000) and a USB serial adapter, to be spoiled.
struct FakeFacts final : PortFacts
{
    // Mode 0660 with owner root and group dialout: ann is not the owner, so her only way in is
    // through the group.
    Node device{true, true, 0660, 0, kDialout, QStringLiteral("root"), QStringLiteral("dialout")};
    bool mayOpen = true;
    // The login's groups and the account's groups are separate lists because they can differ: a
    // group added to the account reaches only later logins.
    QList<uint> session{1000};
    QList<uint> account{1000};
    // Processes that have the device open, kept apart from those named by a lock file, so a test
    // can set up either kind of evidence alone.
    QList<Holder> open;
    QList<Holder> locks;
    QStringList usb{QStringLiteral("/dev/ttyUSB0")};
    bool brltty = false;
    QStringList claims;
    QStringList runningNow;

    Node node(const QString &path) const override
    {
        // Any other path gets a default node, which the diagnosis must take as a missing device.
        return path == QLatin1StringView("/dev/ttyUSB0") ? device : Node{};
    }
    // The path is ignored, as in the holder functions below, so these answers describe kDevice
    // only by convention.
    bool accessible(const QString &) const override { return mayOpen; }
    uint uid() const override { return 1000; }
    QString userName() const override { return QStringLiteral("ann"); }
    QList<uint> sessionGroups() const override { return session; }
    QList<uint> accountGroups() const override { return account; }
    QList<Holder> openers(const QString &) const override { return open; }
    QList<Holder> lockHolders(const QString &) const override { return locks; }
    QStringList usbSerialDevices() const override { return usb; }
    bool brlttyInstalled() const override { return brltty; }
    QStringList brlttyClaims() const override { return claims; }
    bool running(const QString &name) const override { return runningNow.contains(name); }
};

const QString kDevice = QStringLiteral("/dev/ttyUSB0");

} // namespace

class TestPortDiagnosis final : public QObject
{
    Q_OBJECT

private slots:
    void missingDeviceNamesThoseThatAreThere()
    {
        FakeFacts facts;
        // The diagnosis is built once and the facts are changed afterwards. The later results
        // differ, so it looks at the facts on each call instead of keeping a copy, and the facts
        // must outlive it.
        const PortDiagnosis d(facts);
        PortDiagnosis::Check c = d.presence(QStringLiteral("/dev/ttyUSB3"));
        QCOMPARE(c.verdict, PortDiagnosis::Verdict::Failed);
        QCOMPARE(c.finding.key, QStringLiteral("Port.Missing"));
        // The fix offers the adapters that are plugged in, here the single entry of the usb list.
        QCOMPARE(c.fix->args, QStringList{kDevice});
        facts.usb.clear();
        QCOMPARE(d.presence(QStringLiteral("/dev/ttyUSB3")).fix->key, QStringLiteral("Port.FixNoAdapter"));
        // The adapter list is empty by now, yet the device still passes: presence is decided by
        // the node, and the list serves only for the advice.
        QCOMPARE(d.presence(kDevice).verdict, PortDiagnosis::Verdict::Ok);
    }

    // The group a device needs, whether the user is in it, and whether this login has it.
    void permission_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QList<uint>>("account");
        QTest::addColumn<QList<uint>>("session");
        QTest::addColumn<bool>("mayOpen");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<QString>("fix");
        const QList<uint> user{1000};
        const QList<uint> withDialout{1000, kDialout};
        QTest::newRow("may open") << 0660u << withDialout << withDialout << true << "Port.AccessOk" << "";
        QTest::newRow("not in the group") << 0660u << user << user << false << "Port.NotInGroup" << "Port.FixAddGroup";
        // Account and session disagree: the account has group 20 but this login does not. The
        // advice must be to log in again, since adding the group a second time would change
        // nothing.
        QTest::newRow("added, not logged in again")
            << 0660u << withDialout << user << false << "Port.NeedsLogin" << "Port.FixRelogin";
        // Membership is in order in both lists, but 0640 gives the group read access only, so the
        // mode is what has to change.
        QTest::newRow("group may not write") << 0640u << withDialout << withDialout << false << "Port.NoAccessMode"
                                             << "Port.FixMode";
    }

    void permission()
    {
        QFETCH(uint, mode);
        QFETCH(QList<uint>, account);
        QFETCH(QList<uint>, session);
        QFETCH(bool, mayOpen);
        QFETCH(QString, finding);
        QFETCH(QString, fix);
        FakeFacts facts;
        facts.device.mode = mode;
        facts.account = account;
        facts.session = session;
        facts.mayOpen = mayOpen;
        // The temporary diagnosis is gone after this statement; the check it returns is a value of
        // its own and can be examined below.
        const PortDiagnosis::Check c = PortDiagnosis(facts).permission(kDevice);
        QCOMPARE(c.finding.key, finding);
        // A check without a fix is compared as an empty string, which is what the "may open" row
        // expects.
        QCOMPARE(c.fix ? c.fix->key : QString(), fix);
        // The mode is written in octal with a leading zero, as chmod users know it: 0640 becomes
        // "0640", not the decimal 416.
        if (c.fix) // device, mode, owner, group, user: the fix names the group and the user
            QCOMPARE(c.finding.args, QStringList({kDevice, "0" + QString::number(mode, 8), "root", "dialout", "ann"}));
    }

    // The window's connect failure: the facts decide over the open's error code, which
    // reports a busy port as a permission problem.
    void openFailure_data()
    {
        // The number picks a case in the switch of openFailure(); the two must be kept in step
        // when a row is added.
        QTest::addColumn<int>("situation");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fix");
        using E = LinkManager::OpenError;
        // The open reported a permission error, but a process is known to hold the port. The
        // finding must name that process and its pid and say nothing of groups.
        QTest::newRow("held, reported as permission")
            << 0 << int(E::Permission) << "Port.HeldBy" << QStringList{kDevice, "minicom", "4242"} << "Port.FixClose";
        // The finding is the same as for any other holder; only the fix depends on the program's
        // name.
        QTest::newRow("held by brltty") << 1 << int(E::Busy) << "Port.HeldBy" << QStringList{kDevice, "brltty", "77"}
                                        << "Port.FixBrltty";
        // Nobody is seen with the device open here. A lock file whose process is alive is enough
        // to name the holder.
        QTest::newRow("live lock file") << 2 << int(E::Busy) << "Port.HeldBy" << QStringList{kDevice, "cu", "515"}
                                        << "Port.FixClose";
        // With the process gone there is no name to give, so the finding carries the lock file's
        // path and the dead pid instead.
        QTest::newRow("stale lock file") << 3 << int(E::Busy) << "Port.StaleLock"
                                         << QStringList{kDevice, "/run/lock/LCK..ttyUSB0", "99"} << "Port.FixStaleLock";
        // An empty list means the arguments are not compared in this row. The permission test
        // above already covers them.
        QTest::newRow("no permission") << 4 << int(E::Permission) << "Port.NotInGroup" << QStringList{} << "Port.FixAddGroup";
        // Situation 5 has no case in the switch, so the facts stay as they are: the device exists,
        // ann may open it and no holder is seen. A permission error against those facts points to
        // a holder that is hidden from this user.
        QTest::newRow("busy, holder hidden") << 5 << int(E::Permission) << "Port.HeldUnknown" << QStringList{kDevice}
                                             << "Port.FixHeldUnknown";
        QTest::newRow("gone") << 6 << int(E::NotFound) << "Port.Missing" << QStringList{kDevice} << "Port.FixOtherDevices";
        // The facts are the same as for the hidden holder, but the error is neither busy nor
        // permission. The system's own text is passed through and no fix is offered.
        QTest::newRow("other") << 5 << int(E::Other) << "Tmain.PortOpenFailed" << QStringList{kDevice, "I/O error"} << "";
    }

    void openFailure()
    {
        QFETCH(int, situation);
        QFETCH(int, error);
        QFETCH(QString, finding);
        QFETCH(QStringList, args);
        QFETCH(QString, fix);
        FakeFacts facts;
        switch (situation) {
        case 0:
            // The fields are pid, program name, lock file and whether the process lives; the lock
            // file stays empty for a process found through the open device.
            facts.open = {{4242, "minicom", {}, true}};
            break;
        case 1:
            facts.open = {{77, "brltty", {}, true}};
            break;
        case 2:
            facts.locks = {{515, "cu", "/run/lock/LCK..ttyUSB0", true}};
            break;
        case 3:
            facts.locks = {{99, {}, "/run/lock/LCK..ttyUSB0", false}};
            break;
        case 4:
            // Only the access answer changes. The default groups lack dialout, which leads to the
            // finding about the group.
            facts.mayOpen = false;
            break;
        case 6:
            facts.device.exists = false;
            break;
        default:
            break;
        }
        const PortDiagnosis::Check c =
            PortDiagnosis(facts).openFailure(kDevice, LinkManager::OpenError(error), QStringLiteral("I/O error"));
        // Whatever the cause, a failed open stays a failure, including the row that has no advice
        // to give.
        QCOMPARE(c.verdict, PortDiagnosis::Verdict::Failed);
        QCOMPARE(c.finding.key, finding);
        if (!args.isEmpty())
            QCOMPARE(c.finding.args, args);
        QCOMPARE(c.fix ? c.fix->key : QString(), fix);
    }

    void programsThatTakeAdapters()
    {
        FakeFacts facts;
        const PortDiagnosis d(facts);
        QCOMPARE(d.brltty().finding.key, QStringLiteral("Port.BrlttyAbsent"));
        facts.brltty = true;
        // Being installed is no fault by itself; it becomes one when the udev rules claim an
        // adapter or the program is running.
        QCOMPARE(d.brltty().verdict, PortDiagnosis::Verdict::Ok);
        facts.claims = {QStringLiteral("CH340 (1a86:7523)")};
        QCOMPARE(d.brltty().verdict, PortDiagnosis::Verdict::Failed);
        QCOMPARE(d.brltty().finding.args, QStringList{"CH340 (1a86:7523)"});
        QCOMPARE(d.brltty().fix->key, QStringLiteral("Port.FixBrltty"));
        // The claims are emptied first so that the next finding can come only from the running
        // process.
        facts.claims.clear();
        facts.runningNow = {QStringLiteral("brltty")};
        QCOMPARE(d.brltty().finding.key, QStringLiteral("Port.BrlttyRunning"));

        QCOMPARE(d.modemManager().verdict, PortDiagnosis::Verdict::Ok);
        facts.runningNow = {QStringLiteral("ModemManager")};
        // A warning and not a failure, unlike brltty with a claim: the program may get in the way,
        // but its presence does not prove that it holds the port.
        QCOMPARE(d.modemManager().verdict, PortDiagnosis::Verdict::Warning);
        QCOMPARE(d.modemManager().fix->key, QStringLiteral("Port.FixModemManager"));
    }

    // The readers of the real system, pointed at prepared folders.
    void lockFilesAndUdevRules()
    {
        QCOMPARE(SystemPortFacts::lockNames(QStringLiteral("/dev/ttyUSB0")), QStringList{"LCK..ttyUSB0"});
        // A device in a subfolder can be locked under two names: the path below /dev with the
        // slash turned into an underscore, or the last part alone. Both have to be looked for.
        QCOMPARE(SystemPortFacts::lockNames(QStringLiteral("/dev/pts/3")), QStringList({"LCK..pts_3", "LCK..3"}));
        // Lock files come in several forms: a number padded with spaces, a number followed by
        // further lines, and the raw bytes of an int. All must give the pid.
        QCOMPARE(SystemPortFacts::lockPid("      4242\n"), 4242);
        QCOMPARE(SystemPortFacts::lockPid("4242\nminicom\nhost\n"), 4242);
        const int binary = 515;
        QCOMPARE(SystemPortFacts::lockPid(QByteArray(reinterpret_cast<const char *>(&binary), sizeof binary)), 515);
        // Zero stands for no usable pid.
        QCOMPARE(SystemPortFacts::lockPid("garbage"), 0);

        // The first line is a commented-out rule for another adapter and must not count as a
        // claim. The second matches by vendor and product id, and those ids appear in the expected
        // text.
        const QString rules = QStringLiteral(
            "# ENV{PRODUCT}==\"10c4/ea60/*\"\n"
            "ACTION==\"add\", SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", "
            "ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\"\n");
        QCOMPARE(SystemPortFacts::adaptersClaimed(rules), QStringList{"CH340 (1a86:7523)"});

        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("lock")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("proc/515")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("rules")));
        // Succeeds only when every byte was taken. The file closes as the lambda returns, so the
        // readers below find it complete.
        const auto write = [&root](const QString &name, const QByteArray &bytes) {
            QFile f(root.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(write(QStringLiteral("proc/515/comm"), "cu\n"));
        // Process 515 has a folder in the prepared proc and 999 has none. That alone makes the
        // first lock live and the second stale.
        QVERIFY(write(QStringLiteral("lock/LCK..ttyUSB0"), "       515\n"));
        QVERIFY(write(QStringLiteral("lock/LCK..ttyUSB1"), "       999\n"));
        QVERIFY(write(QStringLiteral("rules/85-brltty.rules"), rules.toUtf8()));
        SystemPortFacts::Roots roots;
        roots.proc = root.filePath(QStringLiteral("proc"));
        roots.lockDirs = {root.filePath(QStringLiteral("lock"))};
        roots.udevRuleDirs = {root.filePath(QStringLiteral("rules"))};
        // Any existing file will do for the installed program, so the rules file serves for both.
        roots.brlttyPrograms = {root.filePath(QStringLiteral("rules/85-brltty.rules"))};
        const SystemPortFacts facts(roots);
        const QList<PortFacts::Holder> live = facts.lockHolders(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(live.size(), 1);
        QCOMPARE(live.first().pid, 515);
        // The name comes from the comm file, without its line end.
        QCOMPARE(live.first().name, QStringLiteral("cu"));
        QVERIFY(live.first().alive);
        const QList<PortFacts::Holder> stale = facts.lockHolders(QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(stale.size(), 1);
        QVERIFY(!stale.first().alive);
        QVERIFY(facts.brlttyInstalled());
        QCOMPARE(facts.brlttyClaims(), QStringList{"CH340 (1a86:7523)"});
        QVERIFY(facts.running(QStringLiteral("cu")));
        QVERIFY(!facts.running(QStringLiteral("ModemManager")));
    }
};

QTEST_GUILESS_MAIN(TestPortDiagnosis)
#include "tst_portdiagnosis.moc"
