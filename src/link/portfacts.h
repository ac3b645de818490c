#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the system says about a serial device and about the programs that commonly take
// USB serial adapters away: read through this interface, so the diagnosis can be tested
// on prepared situations, and read from /dev, /proc, the lock folders and the group
// database by SystemPortFacts.
class PortFacts
{
public:
    struct Node
    {
        bool exists = false;
        bool charDevice = false;
        uint mode = 0; // permission bits, e.g. 0660
        uint uid = 0;
        uint gid = 0;
        QString owner; // names, or the numbers when the database has none
        QString group;
    };
    // A process that has the device open, or whose lock file names it.
    struct Holder
    {
        qint64 pid = 0;
        QString name;          // its command name; empty when it is gone or hidden
        QString lockFile;      // the lock file that names it, if any
        bool alive = true;     // false: a stale lock file of a process that has ended
    };

    virtual ~PortFacts() = default;

    virtual Node node(const QString &path) const = 0;
    // Whether this process may open the device for reading and writing.
    virtual bool accessible(const QString &path) const = 0;
    virtual uint uid() const = 0;
    virtual QString userName() const = 0;
    // The groups this process runs with, and the groups the group database gives the
    // user now (they differ until the user logs in again after being added to one).
    virtual QList<uint> sessionGroups() const = 0;
    virtual QList<uint> accountGroups() const = 0;
    // Other processes with the device open (only those this user may see), then the
    // UUCP lock files that name it.
    virtual QList<Holder> openers(const QString &path) const = 0;
    virtual QList<Holder> lockHolders(const QString &path) const = 0;
    // The USB serial devices present (/dev/ttyUSB*, /dev/ttyACM*).
    virtual QStringList usbSerialDevices() const = 0;
    // brltty: whether it is installed, which common USB serial adapters its udev rules
    // claim (e.g. "CH340 (1a86:7523)"), and whether a program runs under a name.
    virtual bool brlttyInstalled() const = 0;
    virtual QStringList brlttyClaims() const = 0;
    virtual bool running(const QString &processName) const = 0;
};

// The real system's facts.
class SystemPortFacts final : public PortFacts
{
public:
    // The folders read; tests point them at prepared ones.
    struct Roots
    {
        QString dev = QStringLiteral("/dev");
        QString proc = QStringLiteral("/proc");
        QStringList lockDirs{QStringLiteral("/var/lock"), QStringLiteral("/run/lock")};
        QStringList udevRuleDirs{QStringLiteral("/lib/udev/rules.d"), QStringLiteral("/usr/lib/udev/rules.d"),
                                 QStringLiteral("/etc/udev/rules.d")};
        QStringList brlttyPrograms{QStringLiteral("/usr/bin/brltty"), QStringLiteral("/bin/brltty"),
                                   QStringLiteral("/usr/sbin/brltty"), QStringLiteral("/sbin/brltty")};
    };

    SystemPortFacts() = default;
    explicit SystemPortFacts(Roots roots)
        : m_roots(std::move(roots))
    {
    }

    Node node(const QString &path) const override;
    bool accessible(const QString &path) const override;
    uint uid() const override;
    QString userName() const override;
    QList<uint> sessionGroups() const override;
    QList<uint> accountGroups() const override;
    QList<Holder> openers(const QString &path) const override;
    QList<Holder> lockHolders(const QString &path) const override;
    QStringList usbSerialDevices() const override;
    bool brlttyInstalled() const override;
    QStringList brlttyClaims() const override;
    bool running(const QString &processName) const override;

    // The UUCP lock file names of a device: "LCK.." and its name below /dev with "/"
    // as "_" (LCK..ttyUSB0, LCK..pts_3), and its base name.
    static QStringList lockNames(const QString &path);
    // The process id a lock file holds: ten-digit ASCII (UUCP), the first line of a
    // QLockFile, or a binary int; 0 when none can be read.
    static qint64 lockPid(const QByteArray &content);
    // Which common USB serial adapters a set of udev rules claims.
    static QStringList adaptersClaimed(const QString &rules);

private:
    QString processName(qint64 pid) const;

    Roots m_roots;
};
