/*
 * Collects what the system knows about serial devices: the node and its rights, the user's groups,
 * the processes that hold a device, lock files and brltty's udev rules. The folders to search come
 * from m_roots, while the user and group data come from system calls. Holders are found in two
 * ways, through open file descriptors and through lock files, and both give the same kind of
 * record. Nothing is cached, and what cannot be read is mostly left out of the result instead of
 * being reported as an error.
 */
#include "portfacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

QString groupName(uint gid)
{
    // The result points to storage that the next lookup may overwrite, so the name is copied at
    // once. An id without an entry is shown as its number.
    if (const group *g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

QString userNameOf(uint uid)
{
    if (const passwd *p = ::getpwuid(uid))
        return QString::fromLocal8Bit(p->pw_name);
    return QString::number(uid);
}

// The adapters worth naming: the ones brltty's rules are known to take.
struct Adapter
{
    const char *name;
    const char *vendor;
    const char *product;
};
constexpr Adapter kAdapters[] = {
    {"CH340", "1a86", "7523"},
    {"CP210x", "10c4", "ea60"},
    {"FT232", "0403", "6001"},
};

} // namespace

PortFacts::Node SystemPortFacts::node(const QString &path) const
{
    Node n;
    struct stat st{};
    // stat follows links, so a link to a device describes the device. A failure for whatever
    // reason leaves exists false.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return n;
    n.exists = true;
    n.charDevice = S_ISCHR(st.st_mode);
    // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits.
    n.mode = st.st_mode & 07777;
    n.uid = st.st_uid;
    n.gid = st.st_gid;
    n.owner = userNameOf(st.st_uid);
    n.group = groupName(st.st_gid);
    return n;
}

bool SystemPortFacts::accessible(const QString &path) const
{
    // The effective ids decide an open; access() asks with the real ones, which are
    // the same for this program.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

uint SystemPortFacts::uid() const
{
    return ::geteuid();
}

QString SystemPortFacts::userName() const
{
    return userNameOf(::geteuid());
}

QList<uint> SystemPortFacts::sessionGroups() const
{
    // The effective group is added by hand, because getgroups need not include it. It may then be
    // listed twice, which does no harm to a membership test.
    QList<uint> groups{uint(::getegid())};
    // Called with size 0, getgroups gives just the number of groups, which sizes the list.
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> list(size_t(n), 0);
        const int got = ::getgroups(n, list.data());
        // A failed second call gives -1, so the loop adds nothing.
        for (int i = 0; i < got; ++i)
            groups.append(list[size_t(i)]);
    }
    return groups;
}

QList<uint> SystemPortFacts::accountGroups() const
{
    const passwd *p = ::getpwuid(::geteuid());
    if (!p)
        return sessionGroups();
    // Name and group are copied out, since p points to shared storage that the lookups below may
    // overwrite.
    const QByteArray name(p->pw_name);
    const gid_t primary = p->pw_gid;
    int count = 64;
    std::vector<gid_t> list(size_t(count), 0);
    // When 64 places are too few, the call fails and writes the needed number into count, so a
    // second try with that size follows. If that fails too, the session's groups stand in.
    if (::getgrouplist(name.constData(), primary, list.data(), &count) < 0) {
        list.assign(size_t(count), 0);
        if (::getgrouplist(name.constData(), primary, list.data(), &count) < 0)
            return sessionGroups();
    }
    QList<uint> groups;
    for (int i = 0; i < count; ++i)
        groups.append(list[size_t(i)]);
    return groups;
}

QString SystemPortFacts::processName(qint64 pid) const
{
    // The kernel ends the name with a newline, hence the trim, and cuts it to 15 characters.
    // "ModemManager" has 12 and fits; a longer name would not compare equal in running().
    QFile comm(m_roots.proc + QStringLiteral("/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QList<PortFacts::Holder> SystemPortFacts::openers(const QString &path) const
{
    QList<Holder> holders;
    // The descriptor links name the real node, so a link to the device must be resolved before
    // comparing. A missing device gives an empty path and no holders.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return holders;
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList pids = QDir(m_roots.proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : pids) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // Skips entries of /proc that are not processes, and this program itself, whose own open
        // port is no conflict.
        if (!isPid || pid == self)
            continue;
        // Only the processes this user may look into: others' fd folders do not list.
        const QString fdDir = m_roots.proc + u'/' + entry + QStringLiteral("/fd");
        // QDir::System is needed, because links to device nodes do not count as plain files.
        const QStringList fds = QDir(fdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            if (QFile::symLinkTarget(fdDir + u'/' + fd) == target) {
                holders.append({pid, processName(pid), {}, true});
                // One record per process is enough, even if it has the device open more than once.
                break;
            }
        }
    }
    return holders;
}

QStringList SystemPortFacts::lockNames(const QString &path)
{
    QString below = QFileInfo(path).absoluteFilePath();
    if (below.startsWith(QLatin1StringView("/dev/")))
        below = below.mid(5);
    // Two ways of naming are in use for nodes in subfolders: "/dev/serial/x" gives "LCK..serial_x"
    // and "LCK..x". For "/dev/ttyUSB0" both are "LCK..ttyUSB0", which is listed once.
    QStringList names{QStringLiteral("LCK..") + QString(below).replace(u'/', u'_')};
    const QString base = QStringLiteral("LCK..") + QFileInfo(path).fileName();
    if (!names.contains(base))
        names.append(base);
    return names;
}

qint64 SystemPortFacts::lockPid(const QByteArray &content)
{
    // ASCII first: "      1234\n" (UUCP) or "1234\nprogram\nhost\n" (QLockFile).
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,10})\\s"));
    // The added newline lets a bare "1234" match, as the pattern wants a space character after the
    // digits. Text must be tried before binary: "123\n" also has the four bytes of an int.
    const QRegularExpressionMatch m = digits.match(QString::fromLatin1(content + '\n'));
    if (m.hasMatch())
        return m.captured(1).toLongLong();
    // Old binary locks hold the process id as a native int.
    if (content.size() == qsizetype(sizeof(int))) {
        int pid = 0;
        // Copied byte by byte, since the buffer need not be aligned for an int.
        std::memcpy(&pid, content.constData(), sizeof pid);
        return pid > 0 ? pid : 0;
    }
    // 0 stands for no usable process id; lockHolders skips such a file.
    return 0;
}

QList<PortFacts::Holder> SystemPortFacts::lockHolders(const QString &path) const
{
    QList<Holder> holders;
    QStringList seen;
    for (const QString &dir : m_roots.lockDirs) {
        for (const QString &name : lockNames(path)) {
            const QString file = dir + u'/' + name;
            // /var/lock is usually a link to /run/lock: one file, reported once.
            const QString canonical = QFileInfo(file).canonicalFilePath();
            if (canonical.isEmpty() || seen.contains(canonical))
                continue;
            seen.append(canonical);
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // The id stands at the start, so a short read is enough even if the file is large.
            const qint64 pid = lockPid(f.read(256));
            if (pid <= 0)
                continue;
            // A process exists as long as it has a folder in /proc. Dead owners are kept in the
            // list with an empty name, because a stale lock is a finding too.
            const bool alive = QFileInfo::exists(m_roots.proc + u'/' + QString::number(pid));
            holders.append({pid, alive ? processName(pid) : QString(), file, alive});
        }
    }
    return holders;
}

QStringList SystemPortFacts::usbSerialDevices() const
{
    QStringList devices;
    // Device nodes are listed under QDir::System; QDir::Files alone would miss them.
    const QStringList names = QDir(m_roots.dev).entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                                          QDir::System | QDir::Files, QDir::Name);
    for (const QString &name : names)
        devices.append(m_roots.dev + u'/' + name);
    return devices;
}

bool SystemPortFacts::brlttyInstalled() const
{
    for (const QString &program : m_roots.brlttyPrograms) {
        if (QFileInfo::exists(program))
            return true;
    }
    return false;
}

QStringList SystemPortFacts::adaptersClaimed(const QString &rules)
{
    QStringList claimed;
    for (const Adapter &a : kAdapters) {
        // A rule names the vendor and product on one line: ATTRS{idVendor}=="1a86", ATTRS{idProduct}=="7523".
        const QRegularExpression rule(QStringLiteral("^[^#\\n]*idVendor[^\\n]*\"%1\"[^\\n]*idProduct[^\\n]*\"%2\"")
                                          .arg(QLatin1StringView(a.vendor), QLatin1StringView(a.product)),
                                      QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        if (rule.match(rules).hasMatch())
            claimed.append(QStringLiteral("%1 (%2:%3)").arg(QLatin1StringView(a.name), QLatin1StringView(a.vendor),
                                                             QLatin1StringView(a.product)));
    }
    return claimed;
}

QStringList SystemPortFacts::brlttyClaims() const
{
    QString rules;
    for (const QString &dir : m_roots.udevRuleDirs) {
        const QStringList files = QDir(dir).entryList({QStringLiteral("*brltty*.rules")}, QDir::Files);
        for (const QString &name : files) {
            QFile f(dir + u'/' + name);
            // The added newline keeps the last rule of one file apart from the first of the next.
            // A file that cannot be opened is skipped.
            if (f.open(QIODevice::ReadOnly))
                rules += QString::fromUtf8(f.readAll()) + u'\n';
        }
    }
    return adaptersClaimed(rules);
}

bool SystemPortFacts::running(const QString &name) const
{
    const QStringList pids = QDir(m_roots.proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : pids) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // The whole name must match, upper and lower case included. A process that ends during the
        // scan gives an empty name and does not match.
        if (isPid && processName(pid) == name)
            return true;
    }
    return false;
}
