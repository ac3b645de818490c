/*
 * Builds the options dialog from an OptionsView and turns clicks into signals; it writes no
 * settings and sends nothing to the board itself. Values from the board arrive through markBaud
 * and showBoardValues, which change ticks without emitting a click. The host options leave
 * together: btExitClick emits closeRequested with the box contents, and the dialog stays open
 * until the receiver calls acceptClose, or refuse to point at the box to correct.
 */
#include "tsvformoptions.h"

#include "settings/settings.h"
#include "ui/buttonstyle.h"
#include "ui/languagepass.h"
#include "ui/messagelayer.h"
#include "ui/texttable.h"
#include "ui/tmsgframe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kClassName = QStringLiteral("TsvFormOptions");
constexpr int kMargin = 18;
constexpr int kMinWidth = 560;

// The designed (Simplified Chinese) captions of the four rate groups' labels.
constexpr std::array<const char16_t *, 4> kRateLabels = {u"串口1波特率", u"串口2波特率", u"串口3波特率",
                                                         u"串口4波特率"};
// Both arrays are indexed by uart - 1, so their order has to stay in step: "Label1" belongs to
// UART 4.
constexpr std::array<const char *, 4> kRateLabelNames = {"Label4", "Label5", "Label14", "Label1"};

const char *kStyleSheet = R"(
QFrame#RecUartServo { border: 1px solid #008b8b; border-radius: 3px; }
QLabel { color: #212529; }
QPushButton { padding: 4px 10px; }
)";

QLabel *makeLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

TsvFormOptions::TsvFormOptions(MessageLayer *layer, const QString &language,
                               const OptionsRules::OptionsView &view)
    : DialogFrame(layer, kClassName, Look{QSize(kMinWidth, 480), 0.1, true, 20, Qt::black, Qt::white}),
      m_language(language)
{
    setStyleSheet(QString::fromLatin1(kDialogButtonStyle) + QString::fromLatin1(kStyleSheet));
    // All controls sit in this one widget, whose size hint decides the size of the panel in
    // SetLanguage.
    m_content = new QWidget(pDialogs);
    m_content->setObjectName(QStringLiteral("Content"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Host options.
    auto *host = new QHBoxLayout;
    host->addWidget(makeLabel("Label3", QStringLiteral("延迟发送"), m_content));
    Numdelaytime = new QSpinBox(m_content);
    Numdelaytime->setObjectName(QStringLiteral("Numdelaytime"));
    // The range is set before the value because the box limits what it is given: a held delay of 5
    // appears as 10.
    Numdelaytime->setRange(10, 500);
    Numdelaytime->setAlignment(Qt::AlignCenter);
    Numdelaytime->setValue(view.delaySend);
    host->addWidget(Numdelaytime);
    host->addSpacing(12);
    CheckBox1JD = new QCheckBox(QStringLiteral("显示为角度"), m_content);
    CheckBox1JD->setObjectName(QStringLiteral("CheckBox1JD"));
    CheckBox1JD->setChecked(view.showAngle);
    host->addWidget(CheckBox1JD);
    // A plain text box takes any input, so the angle is judged when the dialog closes, by
    // OptionsRules::check.
    Servoangle = new QLineEdit(QString::number(view.servoAngle), m_content);
    Servoangle->setObjectName(QStringLiteral("Servoangle"));
    Servoangle->setAlignment(Qt::AlignCenter);
    Servoangle->setFixedWidth(60);
    host->addWidget(Servoangle);
    host->addStretch();
    column->addLayout(host);
    CheckBoxagf = new QCheckBox(QStringLiteral("不提示动作组执行完毕"), m_content);
    CheckBoxagf->setObjectName(QStringLiteral("CheckBoxagf"));
    CheckBoxagf->setChecked(view.donotTipAgf);
    column->addWidget(CheckBoxagf);

    for (int uart = 1; uart <= 3; ++uart)
        column->addWidget(buildRateGroup(uart, m_content));
    CheckBoxFMQ = new QCheckBox(QStringLiteral("禁用蜂鸣器报警"), m_content);
    CheckBoxFMQ->setObjectName(QStringLiteral("CheckBoxFMQ"));
    CheckBoxFMQ->setChecked(view.buzzerDisabled);
    // clicked reports the user's action alone. With toggled, the tick set by showBoardValues would
    // be reported as if the user had made it.
    connect(CheckBoxFMQ, &QCheckBox::clicked, this, &TsvFormOptions::buzzerClicked);
    column->addWidget(CheckBoxFMQ);

    // The bus-servo section: UART 4, the servos' working mode and their factory reset.
    RecUartServo = new QFrame(m_content);
    RecUartServo->setObjectName(QStringLiteral("RecUartServo"));
    auto *servo = new QVBoxLayout(RecUartServo);
    servo->addWidget(buildRateGroup(4, RecUartServo));
    servo->addWidget(makeLabel("Label15", QStringLiteral("舵机工作模式设置"), RecUartServo));
    auto *modes = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    m_modes->setObjectName(QStringLiteral("15"));
    const std::array<std::pair<int, const char16_t *>, 3> modeCaptions = {
        {{270, u"270度可控角度"}, {180, u"180度可控角度"}, {360, u"360度连续旋转"}}};
    for (const auto &[degrees, caption] : modeCaptions) {
        auto *b = new QRadioButton(QString::fromUtf16(caption), RecUartServo);
        b->setObjectName(QStringLiteral("servo%1mode").arg(degrees));
        // The degrees serve as the button's id in the group, which lets a mode be looked up
        // directly by its number.
        m_modes->addButton(b, degrees);
        modes->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, degrees] { emit servoModeClicked(degrees); });
    }
    // Mode 0 matches no id, so button returns null and the group opens with nothing ticked.
    if (QAbstractButton *stored = m_modes->button(view.servoMode))
        stored->setChecked(true);
    modes->addStretch();
    servo->addLayout(modes);
    resetallservo = new QPushButton(QStringLiteral("将所有舵机恢复出厂设置"), RecUartServo);
    resetallservo->setObjectName(QStringLiteral("resetallservo"));
    connect(resetallservo, &QPushButton::clicked, this, &TsvFormOptions::resetallservoClick);
    servo->addWidget(resetallservo, 0, Qt::AlignLeft);
    // The section is hidden, not left out. Its UART 4 group exists on every board, so tickRate and
    // tickedRate need no special case for it.
    RecUartServo->setVisible(view.busServoSection);
    column->addWidget(RecUartServo);

    auto *usb = new QHBoxLayout;
    for (int uart = 1; uart <= 4; ++uart) {
        auto *b = new QPushButton(QStringLiteral("USB-UART%1").arg(uart), m_content);
        b->setObjectName(QStringLiteral("btnusb2u%1").arg(uart));
        // Here too the buttons are created in any case and merely hidden when the firmware does
        // not offer them.
        b->setVisible(view.usbToUart);
        connect(b, &QPushButton::clicked, this, [this, uart] { emit usbToUartClicked(uart); });
        m_usb[std::size_t(uart - 1)] = b;
        usb->addWidget(b);
    }
    usb->addStretch();
    column->addLayout(usb);

    auto *buttons = new QHBoxLayout;
    btnreadallset = new QPushButton(QStringLiteral("读取所有的设置"), m_content);
    btnreadallset->setObjectName(QStringLiteral("btnreadallset"));
    connect(btnreadallset, &QPushButton::clicked, this, &TsvFormOptions::readSettingsClicked);
    buttons->addWidget(btnreadallset);
    buttons->addStretch();
    setbtnok = new QPushButton(QStringLiteral("确定"), m_content);
    setbtnok->setObjectName(QStringLiteral("setbtnok"));
    setbtnok->setMinimumWidth(90);
    connect(setbtnok, &QPushButton::clicked, this, &TsvFormOptions::setbtnokClick);
    buttons->addWidget(setbtnok);
    column->addLayout(buttons);

    // The rate groups must exist before this point. An empty entry in the view leaves its group
    // without a tick.
    for (int uart = 1; uart <= 4; ++uart)
        tickRate(uart, view.bauds[std::size_t(uart - 1)]);
    // The search goes through nested widgets as well, so it includes resetallservo inside the
    // servo frame. Clicking a button then does not take the focus from a box.
    for (QPushButton *b : m_content->findChildren<QPushButton *>())
        b->setFocusPolicy(Qt::TabFocus);
    setDefaultButton(setbtnok);

    // Runs last, since it translates the finished controls and sizes the panel to them.
    SetLanguage();
}

// Builds one row of rate buttons with its label, and registers the group under uart - 1. The uart
// must be from 1 to 4. The buttons come from OptionsRules::uartRates, so a rate added there
// appears here without further changes.
QWidget *TsvFormOptions::buildRateGroup(int uart, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->addWidget(makeLabel(kRateLabelNames[std::size_t(uart - 1)],
                                QString::fromUtf16(kRateLabels[std::size_t(uart - 1)]), row),
                      0, 0, 1, -1);
    // The group makes its buttons exclusive and belongs to the dialog, not to the row. Its name is
    // 101 for UART 1 up to 104 for UART 4.
    auto *group = new QButtonGroup(this);
    group->setObjectName(QString::number(100 + uart));
    m_rates[std::size_t(uart - 1)] = group;
    int column = 0;
    for (const QString &rate : OptionsRules::uartRates(uart)) {
        auto *b = new QRadioButton(rate, row);
        // rateButton finds the button by this name, for example rau4_128000, so both patterns have
        // to change together.
        b->setObjectName(QStringLiteral("rau%1_%2").arg(uart).arg(rate));
        group->addButton(b);
        layout->addWidget(b, 1, column++);
        // A click sends even on the ticked button; a tick set by the program does not.
        connect(b, &QRadioButton::clicked, this, [this, uart, rate] { emit baudClicked(uart, rate); });
    }
    // After the loop, column is the first unused one; it takes the spare width and keeps the
    // buttons together on the left.
    layout->setColumnStretch(column, 1);
    return row;
}

void TsvFormOptions::resetallservoClick()
{
    // It erases every servo's own settings: asked first, "No" the answer Enter gives.
    QPointer<TsvFormOptions> self(this);
    // The cast relies on the dialog being a child of the MessageLayer it was constructed with.
    fxMessageDlg(static_cast<MessageLayer *>(parentWidget()),
                 TextTable::builtIn().LangString(QStringLiteral("TsvFormOptions.ResetAllServosAsk"), m_language),
                 TMsgDlgType::mtWarning, msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), TMsgDlgBtn::mbNo,
                 [self](TMsgDlgBtn answer) {
                     // The answer arrives through a callback, and the dialog may be gone by then.
                     // The QPointer is null in that case and nothing is emitted.
                     if (self && answer == TMsgDlgBtn::mbYes)
                         emit self->resetallservoClicked();
                 });
}

void TsvFormOptions::dialogsResized()
{
    // Nothing can be placed before the constructor has created the content.
    if (m_content)
        m_content->setGeometry(pDialogs->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

void TsvFormOptions::SetLanguage()
{
    LanguagePass(kClassName, m_language).applyToControls(this);
    // The panel takes the size its captions need in this language.
    m_content->adjustSize();
    const QSize need = m_content->sizeHint() + QSize(2 * kMargin, 2 * kMargin);
    // A size hint of 500 by 400 needs 536 by 436 with the margins; the width is then raised to
    // 560, while the height is used as it is.
    pDialogs->resize(std::max(need.width(), kMinWidth), need.height());
    dialogsResized();
}

QRadioButton *TsvFormOptions::rateButton(int uart, const QString &rate) const
{
    // Gives null for a rate the group does not offer, such as 128000 on UART 1.
    return findChild<QRadioButton *>(QStringLiteral("rau%1_%2").arg(uart).arg(rate));
}

QString TsvFormOptions::tickedRate(int uart) const
{
    // checkedButton is null while nothing is ticked, which is reported as an empty text. The uart
    // is not range-checked here.
    const QAbstractButton *b = m_rates[std::size_t(uart - 1)]->checkedButton();
    return b ? b->text() : QString();
}

QRadioButton *TsvFormOptions::modeButton(int degrees) const
{
    return qobject_cast<QRadioButton *>(m_modes->button(degrees));
}

void TsvFormOptions::tickRate(int uart, const QString &rate)
{
    // An empty or unknown rate keeps the present tick instead of clearing the group. setChecked
    // does not emit clicked, so baudClicked stays silent.
    if (QRadioButton *b = rate.isEmpty() ? nullptr : rateButton(uart, rate))
        b->setChecked(true);
}

void TsvFormOptions::markBaud(int uart, const QString &rateText)
{
    // The uart is checked here because it serves as an array index in other methods; a number
    // outside 1 to 4 is ignored.
    if (uart >= 1 && uart <= 4)
        tickRate(uart, OptionsRules::rateInReply(uart, rateText));
}

void TsvFormOptions::showBoardValues(const QList<QPair<QString, QString>> &values)
{
    const QStringList bauds = Settings::uartBaudKeys();
    for (const auto &[key, value] : values) {
        // The position in the key list gives the UART: index 0 is UART 1. A value that is no
        // offered rate becomes empty and leaves the tick alone. Keys other than the rates and kFMQ
        // are passed over.
        if (const qsizetype i = bauds.indexOf(key); i >= 0)
            tickRate(int(i) + 1, OptionsRules::exactRate(int(i) + 1, value));
        else if (key == Settings::kFMQ)
            CheckBoxFMQ->setChecked(value == QLatin1StringView("0"));
    }
}

OptionsRules::HostOptions TsvFormOptions::hostOptions() const
{
    // The order must follow the fields of HostOptions. The delay is passed as the text in the box,
    // so that check judges what the user sees.
    return {Numdelaytime->text(), CheckBoxagf->isChecked(), CheckBoxFMQ->isChecked(), Servoangle->text(),
            CheckBox1JD->isChecked()};
}

void TsvFormOptions::btExitClick()
{
    // Once closing has begun, another click must not ask the receiver a second time.
    if (isClosing())
        return;
    emit closeRequested(hostOptions());
}

void TsvFormOptions::setbtnokClick()
{
    // The OK button and the ordinary close take the same path, so both have the options checked
    // and stored by the receiver.
    btExitClick();
}

void TsvFormOptions::acceptClose()
{
    // The base version is named explicitly: this class's own btExitClick would emit closeRequested
    // again instead of closing.
    DialogFrame::btExitClick();
}

void TsvFormOptions::refuse(OptionsRules::Box box)
{
    QWidget *w = box == OptionsRules::Box::Servoangle     ? static_cast<QWidget *>(Servoangle)
                 : box == OptionsRules::Box::Numdelaytime ? static_cast<QWidget *>(Numdelaytime)
                                                          : nullptr;
    // Box::None names no control, so the focus stays where it is.
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // A spin box is not a QLineEdit, so the cast fails for the delay and its own selectAll is
    // used.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
    else
        Numdelaytime->selectAll();
}
