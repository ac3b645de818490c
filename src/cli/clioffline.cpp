/*
 * Carries out the commands that work without a link to the board: listing serial ports, converting
 * a list file and checking one. Results, notes and failures go through CliOutput, and the exit
 * status is returned to the caller. Converting and checking both start with CliLists::open() and
 * stop at its error; after that the rows are used only with the references that came with them. A
 * file that cannot be opened or saved ends with kUsageFailed, while a readable list with problem
 * rows ends with kBoardFailed.
 */
#include "clioffline.h"

#include "cli/clilists.h"
#include "cli/clioptions.h"
#include "cli/clioutput.h"
#include "cli/clisession.h"
#include "cli/clitext.h"
#include "editor/relativecommands.h"
#include "link/deviceentries.h"
#include "link/portdiagnosis.h"
#include "link/motiongate.h"
#include "settings/settings.h"

#include <QJsonObject>
#include <QSerialPortInfo>

namespace {

QString hex4(quint16 value)
{
    // Pads with zeros to four lower-case digits, so 0x403 gives "0403" and 0x1A86 gives "1a86".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

int CliOffline::ports(CliOutput &out, const CliText &text)
{
    struct Port
    {
        QString location, description, usb, serial;
    };
    QList<Port> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        Port p{info.systemLocation(), info.description(), QString(), info.serialNumber()};
        // The pair is written only when both numbers are known; otherwise usb stays empty rather
        // than showing half an identifier.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            p.usb = hex4(info.vendorIdentifier()) + u':' + hex4(info.productIdentifier());
        ports.append(p);
    }
    // The same extra paths as the window's device list, such as a pseudo-terminal.
    for (const QString &extra : DeviceEntries::splitExtraPaths(qEnvironmentVariable("KORVAND_EXTRA_PORTS"))) {
        // Compared with the list as it grows, so a path that the system already reported, or that
        // the variable names twice, appears once.
        if (std::none_of(ports.cbegin(), ports.cend(), [&extra](const Port &p) { return p.location == extra; }))
            ports.append({extra, {}, {}, {}});
    }
    // Finding no ports is an answer, not a failure: it gives a note and the success status.
    if (ports.isEmpty()) {
        out.note(text(QStringLiteral("Cli.NoPorts")));
        return CliSession::kOk;
    }
    const SystemPortFacts facts;
    const PortDiagnosis diagnosis(facts);
    for (const Port &p : std::as_const(ports)) {
        const PortDiagnosis::Check access = diagnosis.permission(p.location);
        // Any verdict other than Ok counts as not openable and brings its reason along; the
        // command's own status stays kOk even then.
        const bool canOpen = access.verdict == PortDiagnosis::Verdict::Ok;
        QJsonObject object{{QStringLiteral("port"), p.location},     {QStringLiteral("description"), p.description},
                           {QStringLiteral("usb"), p.usb},           {QStringLiteral("serial"), p.serial},
                           {QStringLiteral("canOpen"), canOpen}};
        QString why;
        if (!canOpen) {
            why = text(access.finding.key, access.finding.args);
            object.insert(QStringLiteral("reason"), why);
        }
        // An empty column shows a dash so that the tab-separated text keeps five visible fields;
        // the JSON object keeps the empty string instead.
        const QString dash = QStringLiteral("-");
        const QStringList columns{p.location, p.description.isEmpty() ? dash : p.description,
                                  p.usb.isEmpty() ? dash : p.usb, p.serial.isEmpty() ? dash : p.serial,
                                  canOpen ? text(QStringLiteral("Cli.CanOpen")) : text(QStringLiteral("Cli.CannotOpen"), {why})};
        out.result(object, columns.join(u'\t'));
    }
    return CliSession::kOk;
}

int CliOffline::convert(const CliOptions &options, const Settings &settings, CliOutput &out, const CliText &text)
{
    const CliLists lists(settings);
    const QString in = options.args.at(0);
    const QString to = options.args.at(1);
    CliLists::Loaded loaded = lists.open(in);
    if (loaded.error) {
        out.failure(text(*loaded.error), CliSession::kUsageFailed);
        return CliSession::kUsageFailed;
    }
    // The offsets are taken from the same table that save() gets below; with another table there,
    // the written offsets and references would no longer describe the same pulses.
    if (options.relative)
        loaded.lines = RelativeCommands::MenuChangetoxd(loaded.lines, loaded.references);
    if (const std::optional<CliMessage> error = lists.save(to, loaded.lines, loaded.references)) {
        out.failure(text(*error), CliSession::kUsageFailed);
        return CliSession::kUsageFailed;
    }
    out.done({{QStringLiteral("converted"), in}, {QStringLiteral("to"), to}, {QStringLiteral("rows"), loaded.lines.size()}},
             text(QStringLiteral("Cli.Converted"), {QString::number(loaded.lines.size()), in, to}));
    return CliSession::kOk;
}

int CliOffline::check(const CliOptions &options, Settings &settings, CliOutput &out, const CliText &text)
{
    const CliLists lists(settings);
    const QString path = options.args.at(0);
    const CliLists::Loaded loaded = lists.open(path);
    if (loaded.error) {
        out.failure(text(*loaded.error), CliSession::kUsageFailed);
        return CliSession::kUsageFailed;
    }
    MotionGate gate;
    settings.loadSetups(gate);
    const CliLists::Pulses references = loaded.references;
    // The gate works from the file's references, the same ones check() uses for its range test.
    // The lambda holds this local by reference, so the gate may be asked for a limit only while
    // the local lives, which covers the call below.
    gate.limits().setReferenceSource([&references](int channel) { return references[std::size_t(channel)]; });
    const QList<CliLists::Finding> findings = CliLists::check(loaded.lines, gate, references);
    for (const CliLists::Finding &f : findings)
        out.result({{QStringLiteral("row"), f.row}, {QStringLiteral("problem"), text(f.what)}}, text(f.what));
    // With findings, the rows printed above are the whole report and no closing summary follows.
    // An empty list has none, so it goes on to the summary with 0 rows and succeeds.
    if (!findings.isEmpty())
        return CliSession::kBoardFailed;
    out.done({{QStringLiteral("rows"), loaded.lines.size()}, {QStringLiteral("problems"), 0}},
             text(QStringLiteral("Cli.CheckClean"), {path, QString::number(loaded.lines.size())}));
    return CliSession::kOk;
}
