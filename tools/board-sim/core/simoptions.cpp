/*
 * Turns the command line into a SimOptions value: the endpoints, the board's identity and files,
 * and the faults to inject. parse() declares the options, lets Qt split the arguments, then checks
 * option after option and stops at the first error, whose text goes back through fail().
 * readNumber() does the range checks. Values collect in a local result that reaches the caller at
 * the very end, so help or an error leaves the caller's options as they were. Options that need
 * another one are tested after both have been read.
 */
#include "simoptions.h"

#include "keyevents.h"

#include <QCommandLineParser>

#include <limits>

namespace {

// Reads a decimal option value within [min, max]; on failure writes a message naming the option.
template <typename T>
bool readNumber(const QCommandLineParser &parser, const QString &name, T min, T max, T &out,
                QString &error)
{
    // When an option is given more than once, value() returns the last one.
    const QString text = parser.value(name);
    bool ok = false;
    // Parsed in the widest signed type, so a number too large for T is still seen at its real
    // size: 65536 for a quint16 port is refused instead of wrapping to 0.
    const qlonglong value = text.toLongLong(&ok);
    // Both limits are compared as qlonglong, so they must fit into it; the largest quint64 would
    // turn into -1 here and refuse every value from 0 up.
    if (!ok || value < static_cast<qlonglong>(min) || value > static_cast<qlonglong>(max)) {
        // The user's text is inserted last, so a "%1" typed in it is not taken for a place marker
        // by a later arg() call.
        error = QStringLiteral("--%1 expects a whole number from %2 to %3, got \"%4\"")
                    .arg(name)
                    .arg(static_cast<qlonglong>(min))
                    .arg(static_cast<qlonglong>(max))
                    .arg(text);
        return false;
    }
    // Written on success alone; after a failure the caller's variable still holds its initial
    // value.
    out = static_cast<T>(value);
    return true;
}

// Returns the finished result, so that each check in parse() can end with a single return
// statement.
SimOptions::ParseResult fail(const QString &message)
{
    return {SimOptions::Status::Error, message};
}

} // namespace

SimOptions::ParseResult SimOptions::parse(const QStringList &arguments, SimOptions &options)
{
    QCommandLineParser parser;
    // QCommandLineParser does not wrap the description: the lines are kept short by hand.
    parser.setApplicationDescription(QStringList{
        QStringLiteral("Simulated KORVAND servo controller board: answers the board protocol over TCP"),
        QStringLiteral("and/or a pseudo-terminal, with optional fault injection."),
        QString(),
        QStringLiteral("Servos: 32 pulses and a reference pose, all 1500 at start. Moves and \"#CK\" set"),
        QStringLiteral("them; \"#ReCK\", \"#255PRAD\" and \"#<n>PRAD\" read them back."),
        QStringLiteral("Files: in memory or in the --storage folder, always with the settings file \"conf\"."),
        QStringLiteral("- \"#Down\": one \"A\" per row until \"#Stop\"; stored as \"<n>.txt\" (n: smallest"),
        QStringLiteral("  free number from 1), confirmed \"Down+OK+\" and the row count in four digits."),
        QStringLiteral("- \"#Down-<name>-<bytes>\": one \"A\" per 1024-byte block, stored byte for byte,"),
        QStringLiteral("  confirmed \"#Down+File\"."),
        QStringLiteral("- A run \"#<name>GC<times>\" answers \"AGF\" after the file's move and delay times"),
        QStringLiteral("  times the count, at most 3000 ms."),
        QStringLiteral("- \"#Format\" answers \"Format+Start\", then \"Format+OK\" after --format-time;"),
        QStringLiteral("  it keeps \"conf\"."),
        QStringLiteral("- A file command naming a missing file, or a name holding \"/\", \"\\\", \"..\" or"),
        QStringLiteral("  control bytes, gets no reply; the time log notes why."),
        QStringLiteral("Settings: in \"conf\" (\"#FRead-conf\" reads it), made with defaults when missing."),
        QStringLiteral("- \"#Baud<k>=<rate>\" (k 1-4; 9600, 19200, 38400, 57600, 115200, and for UART 4"),
        QStringLiteral("  128000, 256000) answers \"Baud<k>+<rate>+OK\"; \"#FMQENABLE\" and \"#FMQDISABLE\""),
        QStringLiteral("  answer \"FMQENABLE\" and \"FMQDISABLE\"; \"#PS2#1K...#12K...\" answers \"PS2+OK\"."),
        QStringLiteral("- Models 2216 and uart2216: \"#Nrf#1K...#12K...\" answers \"Nrf24L01+OK\"."),
        QStringLiteral("- Models uart, 2216 and uart2216: \"#SMPU6050\" streams \"MPU6050-P:<p>,R:<r>,Y:<y>\""),
        QStringLiteral("  20 times a second until \"#NMPU6050\"; \"#Mpu.1.+ppp.+rrr.tt.<command>\" answers"),
        QStringLiteral("  \"Mpu.1.+OK\"."),
        QStringLiteral("- Servo modes, factory reset and \"#USB2U<k>\" have no reply; the time log notes them."),
    }.join(u'\n'));
    // Our own help option: addHelpOption() would also bring Qt's --help-all.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and exit."));
    // The option object is kept in a variable because isSet(help) below asks for it, which covers
    // "-h" and "--help" alike.
    parser.addOption(help);
    // Entries with a value name such as PORT expect a value; those without one are switches read
    // with isSet(). No default is registered with the parser: an option left out leaves the member
    // of the default-constructed result alone. The defaults quoted in these texts are plain words,
    // to be changed together with the real ones.
    parser.addOptions({
        {QStringLiteral("tcp"),
         QStringLiteral("Listen on 127.0.0.1:PORT (0 picks a free port); prints tcp://127.0.0.1:<port>."),
         QStringLiteral("PORT")},
        {QStringLiteral("pty"),
         QStringLiteral("Open a pseudo-terminal; prints its device path as the first line.")},
        {QStringLiteral("pty-baud"),
         QStringLiteral("Listen on the pseudo-terminal at N baud only: lines the host sends at another rate are "
                        "lost, as on a real UART (standard rates 9600 to 1000000)."),
         QStringLiteral("N")},
        {QStringLiteral("model"),
         QStringLiteral("Board model: %1 (default plain).").arg(boardModelNames().join(u'|')),
         QStringLiteral("MODEL")},
        {QStringLiteral("firmware"), QStringLiteral("Firmware version text (default V1170316)."),
         QStringLiteral("TEXT")},
        {QStringLiteral("chunk"), QStringLiteral("Send every reply in pieces of at most N bytes, about 1 ms apart."),
         QStringLiteral("N")},
        {QStringLiteral("log"), QStringLiteral("Write every received byte, raw, to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("timelog"),
         QStringLiteral("Write '<ms> connect|disconnect|rx <line>|note <text>' events to FILE (notes: files stored, refused commands)."),
         QStringLiteral("FILE")},
        {QStringLiteral("timelog-monotonic"),
         QStringLiteral("Stamp timelog events with CLOCK_MONOTONIC in ms with three decimals, so another "
                        "process can compare them with its own clock.")},
        {QStringLiteral("latency"), QStringLiteral("Delay every reply by MS milliseconds."),
         QStringLiteral("MS")},
        {QStringLiteral("silence"), QStringLiteral("Never reply.")},
        {QStringLiteral("garbage"),
         QStringLiteral("Send a few junk bytes (NUL, 0x80-0xFF, a partial line) before every reply.")},
        {QStringLiteral("seed"), QStringLiteral("Seed for --garbage and --flood (default 1)."),
         QStringLiteral("N")},
        {QStringLiteral("flood"),
         QStringLiteral("Send BYTES junk bytes without line ends when a link opens."),
         QStringLiteral("BYTES")},
        {QStringLiteral("storage"),
         QStringLiteral("Keep the board's files in DIR, one file each (created if missing; its files "
                        "are the board's files at start)."),
         QStringLiteral("DIR")},
        {QStringLiteral("format-time"),
         QStringLiteral("Milliseconds from \"Format+Start\" to \"Format+OK\" (default 1500)."),
         QStringLiteral("MS")},
        {QStringLiteral("file-list"),
         QStringLiteral("Form of the file list: json (default) or lines (\"Name:<name> Size:<bytes>\" per file)."),
         QStringLiteral("FORM")},
        {QStringLiteral("key-events"),
         QStringLiteral("Game-pad key events sent to every link after it opens, e.g. 7D,7U,13D: each a key "
                        "code and D (pressed) or U (released); the board sends \"Key=7D\" and so on."),
         QStringLiteral("LIST")},
        {QStringLiteral("key-interval"),
         QStringLiteral("Milliseconds before each key event (default 500)."), QStringLiteral("MS")},
        {QStringLiteral("key-repeat"), QStringLiteral("Play the key events again and again while the link is open.")},
        {QStringLiteral("fault"),
         QStringLiteral("Misbehave in one exchange (every exchange without --fault-on): silence (no reply), "
                        "cut (half of the first reply, then nothing), garbage (junk before every reply), "
                        "bytes (replies one byte at a time), slow (replies --fault-time late), stall "
                        "(neither read nor answer for --fault-time, the link kept open; the line that "
                        "met it is answered afterwards), drop (close the link at once: a TCP reset, or "
                        "the pty closed and the simulator ends), restart (forget the exchange and send "
                        "the power-on banner, the identity reply)."),
         QStringLiteral("KIND")},
        {QStringLiteral("fault-on"),
         QStringLiteral("The --fault starts at the first received line that begins with TEXT and lasts "
                        "until the next line, so the board behaves before and after it."),
         QStringLiteral("TEXT")},
        {QStringLiteral("fault-time"),
         QStringLiteral("Milliseconds a slow reply is late and a stall lasts (default 3000)."),
         QStringLiteral("MS")},
        {QStringLiteral("drop-after"),
         QStringLiteral("Close the link after N command lines (the pty: close it and exit 0)."),
         QStringLiteral("N")},
    });

    // parse() reports errors to the caller, whereas process() would print them and end the
    // program. It skips the first entry of arguments, which has to be the program name.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Tested ahead of the required options, so "--help" works without --tcp or --pty. An unknown
    // option beside it has already ended in the error above.
    if (parser.isSet(help))
        return {Status::Help, parser.helpText()};
    // No positional arguments are declared, so a stray word is an error and not silently dropped:
    // in "--pty 9600" the switch takes no value and 9600 is reported here.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    SimOptions result;
    QString error;
    // The upper limit for the counts below that have no narrower range of their own.
    constexpr int kIntMax = std::numeric_limits<int>::max();

    if (parser.isSet(QStringLiteral("tcp"))) {
        quint16 port = 0;
        // The type is spelled out because the literals are int and port is quint16, so the
        // compiler could not deduce a single T. 0 is within the range, as it asks for a free port.
        if (!readNumber<quint16>(parser, QStringLiteral("tcp"), 0, 65535, port, error))
            return fail(error);
        result.tcpPort = port;
    }
    result.pty = parser.isSet(QStringLiteral("pty"));
    if (parser.isSet(QStringLiteral("pty-baud"))) {
        int baud = 0;
        if (!readNumber(parser, QStringLiteral("pty-baud"), 1, 4000000, baud, error))
            return fail(error);
        result.ptyBaud = baud;
    }
    // At least one endpoint is required and both may be given. A rate does not count as one:
    // "--pty-baud 9600" alone passes its own check and is refused here.
    if (!result.tcpPort && !result.pty)
        return fail(QStringLiteral("give --tcp PORT, --pty or both"));

    if (parser.isSet(QStringLiteral("model"))) {
        const QString name = parser.value(QStringLiteral("model"));
        // Names are looked up through the same module that lists them for the help text and for
        // the message below, so neither repeats the names by hand.
        const std::optional<BoardModel> model = boardModelFromName(name);
        if (!model)
            return fail(QStringLiteral("--model expects one of %1, got \"%2\"")
                            .arg(boardModelNames().join(QStringLiteral(", ")), name));
        result.model = *model;
    }
    if (parser.isSet(QStringLiteral("firmware"))) {
        result.firmware = parser.value(QStringLiteral("firmware"));
        // A line end inside the version would split the one-line identity reply.
        if (result.firmware.contains(u'\r') || result.firmware.contains(u'\n'))
            return fail(QStringLiteral("--firmware must not contain line ends"));
    }
    // value() gives an empty string both for an option left out and for one given an empty value.
    // The two checks below therefore ask isSet() as well, so "--log=" is an error while no --log
    // at all is accepted.
    result.logFile = parser.value(QStringLiteral("log"));
    result.timeLogFile = parser.value(QStringLiteral("timelog"));
    result.timeLogMonotonic = parser.isSet(QStringLiteral("timelog-monotonic"));
    if (parser.isSet(QStringLiteral("log")) && result.logFile.isEmpty())
        return fail(QStringLiteral("--log expects a file name"));
    if (parser.isSet(QStringLiteral("timelog")) && result.timeLogFile.isEmpty())
        return fail(QStringLiteral("--timelog expects a file name"));

    // A reference into result: what is written through it is discarded with result when a later
    // check fails.
    BoardOptions &board = result.board;
    if (parser.isSet(QStringLiteral("storage"))) {
        board.storageDir = parser.value(QStringLiteral("storage"));
        if (board.storageDir.isEmpty())
            return fail(QStringLiteral("--storage expects a folder"));
    }
    if (parser.isSet(QStringLiteral("format-time"))) {
        int ms = 0;
        // Up to 600000 ms, ten minutes; 0 is allowed.
        if (!readNumber(parser, QStringLiteral("format-time"), 0, 600 * 1000, ms, error))
            return fail(error);
        board.formatTime = std::chrono::milliseconds(ms);
    }
    if (parser.isSet(QStringLiteral("file-list"))) {
        const QString form = parser.value(QStringLiteral("file-list"));
        // The comparison is exact, case included, so "JSON" is refused.
        if (form == QLatin1String("json"))
            board.fileListForm = BoardOptions::FileListForm::Json;
        else if (form == QLatin1String("lines"))
            board.fileListForm = BoardOptions::FileListForm::Lines;
        else
            return fail(QStringLiteral("--file-list expects json or lines, got \"%1\"").arg(form));
    }

    if (parser.isSet(QStringLiteral("key-events"))) {
        const QString list = parser.value(QStringLiteral("key-events"));
        // An empty optional means the list could not be read as key events; the message then
        // quotes it as typed.
        const std::optional<QByteArrayList> events = KeyEvents::parseList(list);
        if (!events)
            return fail(QStringLiteral("--key-events expects key codes each ended by U or D, e.g. 7D,7U, got \"%1\"")
                            .arg(list));
        board.keyEvents = *events;
    }
    if (parser.isSet(QStringLiteral("key-interval"))) {
        int ms = 0;
        // Starts at 1, unlike --format-time, so repeated key events cannot be requested without a
        // pause between them.
        if (!readNumber(parser, QStringLiteral("key-interval"), 1, 600 * 1000, ms, error))
            return fail(error);
        board.keyInterval = std::chrono::milliseconds(ms);
    }
    board.keyRepeat = parser.isSet(QStringLiteral("key-repeat"));
    // Placed after all three options have been read, so their order on the command line does not
    // matter. It looks at the parsed events instead of isSet(), so a list that yields no events
    // counts as missing too.
    if ((parser.isSet(QStringLiteral("key-interval")) || board.keyRepeat) && board.keyEvents.isEmpty())
        return fail(QStringLiteral("--key-interval and --key-repeat need --key-events"));

    FaultOptions &faults = result.faults;
    // The number is read only when the option is present, and only a failed read enters the
    // branch. The minimum is 1 because ReplyChunker takes 0 or less as "do not cut".
    if (parser.isSet(QStringLiteral("chunk"))
        && !readNumber(parser, QStringLiteral("chunk"), 1, kIntMax, faults.chunkSize, error))
        return fail(error);
    // Goes through an int because readNumber() casts whole numbers and cannot write into a chrono
    // duration. The limit of 3600000 ms is one hour.
    if (parser.isSet(QStringLiteral("latency"))) {
        int ms = 0;
        if (!readNumber(parser, QStringLiteral("latency"), 0, 3600 * 1000, ms, error))
            return fail(error);
        faults.latency = std::chrono::milliseconds(ms);
    }
    faults.silence = parser.isSet(QStringLiteral("silence"));
    faults.garbage = parser.isSet(QStringLiteral("garbage"));
    if (parser.isSet(QStringLiteral("seed"))) {
        // Read as signed because readNumber() compares in qlonglong. With 0 as the minimum, the
        // cast to quint64 below keeps the value unchanged.
        qint64 seed = 0;
        if (!readNumber<qint64>(parser, QStringLiteral("seed"), 0, std::numeric_limits<qint64>::max(),
                                seed, error))
            return fail(error);
        faults.seed = static_cast<quint64>(seed);
    }
    // The type is named because kIntMax is an int while the field is a qint64. At most 2147483647
    // bytes can be requested.
    if (parser.isSet(QStringLiteral("flood"))
        && !readNumber<qint64>(parser, QStringLiteral("flood"), 1, kIntMax, faults.floodBytes, error))
        return fail(error);
    // 0 is refused, so closing the link before any command line cannot be asked for.
    if (parser.isSet(QStringLiteral("drop-after"))
        && !readNumber(parser, QStringLiteral("drop-after"), 1, kIntMax, faults.dropAfter, error))
        return fail(error);

    if (parser.isSet(QStringLiteral("fault"))) {
        const QString name = parser.value(QStringLiteral("fault"));
        // An unknown name gives an empty optional, and the message lists the accepted names from
        // kindNames().
        const std::optional<ExchangeFault::Kind> kind = ExchangeFault::kindFromName(name);
        if (!kind)
            return fail(QStringLiteral("--fault expects one of %1, got \"%2\"")
                            .arg(ExchangeFault::kindNames().join(QStringLiteral(", ")), name));
        faults.exchangeFault = *kind;
    }
    if (parser.isSet(QStringLiteral("fault-on"))) {
        // Stored as bytes, the form in which command lines arrive. An empty text is refused below,
        // since every line begins with it; a fault in every exchange is requested by leaving
        // --fault-on out.
        faults.faultOn = parser.value(QStringLiteral("fault-on")).toLatin1();
        if (faults.faultOn.isEmpty())
            return fail(QStringLiteral("--fault-on expects the start of a command line"));
    }
    if (parser.isSet(QStringLiteral("fault-time"))) {
        int ms = 0;
        if (!readNumber(parser, QStringLiteral("fault-time"), 1, 600 * 1000, ms, error))
            return fail(error);
        faults.faultTime = std::chrono::milliseconds(ms);
    }
    // Both options refine --fault and mean nothing alone. The test uses the kind already parsed,
    // so it has to stay below the block that reads --fault.
    if ((parser.isSet(QStringLiteral("fault-on")) || parser.isSet(QStringLiteral("fault-time")))
        && faults.exchangeFault == ExchangeFault::Kind::None)
        return fail(QStringLiteral("--fault-on and --fault-time need --fault"));

    // The single place where the caller's options change, reached after every check has passed.
    options = result;
    return {Status::Ok, {}};
}
