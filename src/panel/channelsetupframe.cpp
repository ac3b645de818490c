/*
 * Builds a modal-style form for one channel out of spin boxes and a name field, filled from the
 * setup passed in. The boxes are the working copy: setup() reads them back on demand, and OK
 * passes that result with the soft start to the callback before closing. Cancel closes without
 * calling it. The free function at the end is the way in, since the constructor is private and
 * showOnce() decides whether a new frame is made.
 */
#include "channelsetupframe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr QSize kBoxSize(420, 360);
constexpr int kNameMost = 24;
} // namespace

ChannelSetupFrame::ChannelSetupFrame(MessageLayer *layer, int channel, const ChannelSetup &setup, int softStart,
                                     const Texts &texts, Accepted accepted)
    : DialogFrame(layer, QStringLiteral("ChannelSetupFrame"), Look{kBoxSize})
    , m_channel(channel)
    , m_accepted(std::move(accepted))
{
    auto *column = new QVBoxLayout(pDialogs);
    column->setContentsMargins(20, 24, 20, 16);
    auto *title = new QLabel(texts(QStringLiteral("ChannelSetup.Title")).arg(channel), pDialogs);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    auto *form = new QFormLayout;
    column->addLayout(form);
    // The range has to be set before the value: a new QSpinBox spans 0 to 99, so a value of 1500
    // set first would be cut to 99. A value outside the given range is moved to its nearest end.
    const auto spin = [this](int minimum, int maximum, int value, const QString &tip) {
        auto *box = new QSpinBox(pDialogs);
        box->setRange(minimum, maximum);
        box->setValue(value);
        box->setToolTip(tip);
        return box;
    };
    // Copies the tip from the field to its label, so the field's tip must be set before this is
    // called. The buddy link lets a shortcut in the caption move the focus to the field.
    const auto row = [&](const char *key, QWidget *field) {
        auto *label = new QLabel(texts(QStringLiteral("ChannelSetup.%1").arg(QLatin1String(key))), pDialogs);
        label->setToolTip(field->toolTip());
        label->setBuddy(field);
        form->addRow(label, field);
    };
    const QString micro = texts(QStringLiteral("ChannelSetup.Microseconds"));
    m_minimum = spin(PulseLimits::kLowest, PulseLimits::kHighest, setup.limits.minimum,
                     texts(QStringLiteral("ChannelSetup.LimitsTip")));
    m_maximum = spin(PulseLimits::kLowest, PulseLimits::kHighest, setup.limits.maximum, m_minimum->toolTip());
    m_minimum->setSuffix(micro);
    m_maximum->setSuffix(micro);
    row("Minimum", m_minimum);
    row("Maximum", m_maximum);
    m_trim = spin(-ChannelSetup::kTrimMost, ChannelSetup::kTrimMost, setup.trim,
                  texts(QStringLiteral("ChannelSetup.TrimTip")));
    m_trim->setSuffix(micro);
    row("Trim", m_trim);
    m_speed = spin(0, ChannelSetup::kSpeedMost, setup.speed, texts(QStringLiteral("ChannelSetup.SpeedTip")));
    // Applies to the arrows and the wheel; values in between can still be typed.
    m_speed->setSingleStep(50);
    m_speed->setSuffix(texts(QStringLiteral("ChannelSetup.PerSecond")));
    // Qt shows the special text in place of the number when the box stands at its minimum, so 0
    // reads as no limit. The soft start box below uses the same device.
    m_speed->setSpecialValueText(texts(QStringLiteral("ChannelSetup.NoSpeedLimit")));
    row("Speed", m_speed);
    m_name = new QLineEdit(setup.name, pDialogs);
    // Shortens a stored name that is already longer, so OK would then hand back the first 24
    // characters.
    m_name->setMaxLength(kNameMost);
    m_name->setToolTip(texts(QStringLiteral("ChannelSetup.NameTip")));
    row("Name", m_name);
    m_softStart = spin(0, MotionGate::kSoftStartMost, softStart, texts(QStringLiteral("ChannelSetup.SoftStartTip")));
    m_softStart->setSingleStep(500);
    m_softStart->setSuffix(texts(QStringLiteral("ChannelSetup.Milliseconds")));
    m_softStart->setSpecialValueText(texts(QStringLiteral("ChannelSetup.SoftStartOff")));
    row("SoftStart", m_softStart);
    // The two limits keep their order whichever is typed first.
    connect(m_minimum, &QSpinBox::valueChanged, m_maximum, [this](int v) {
        // Raising the minimum past the maximum drags the maximum to the same value. That change
        // runs the handler below, which finds the two equal and does nothing, so the pair cannot
        // chase each other. Both are connected after the boxes are filled, so loading the values
        // does not trigger them.
        if (m_maximum->value() < v)
            m_maximum->setValue(v);
    });
    connect(m_maximum, &QSpinBox::valueChanged, m_minimum, [this](int v) {
        if (m_minimum->value() > v)
            m_minimum->setValue(v);
    });

    column->addStretch();
    auto *buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch();
    m_ok = new QPushButton(texts(QStringLiteral("ChannelSetup.OK")), pDialogs);
    m_cancel = new QPushButton(texts(QStringLiteral("ChannelSetup.Cancel")), pDialogs);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    setDefaultButton(m_ok);
    setCancelButton(m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &ChannelSetupFrame::okClick);
    connect(m_cancel, &QPushButton::clicked, this, &ChannelSetupFrame::btExitClick);
}

ChannelSetup ChannelSetupFrame::setup() const
{
    // The braces fill the members by position, so the order must follow ChannelSetup. The numbers
    // are all int, and the compiler would not notice a swap.
    return ChannelSetup{{m_minimum->value(), m_maximum->value()}, m_trim->value(), m_speed->value(),
                        m_name->text().trimmed()};
}

void ChannelSetupFrame::okClick()
{
    // A second click while the frame is closing must not deliver the values twice.
    if (isClosing())
        return;
    // Calling an empty std::function throws, so a frame without a callback just closes.
    if (m_accepted)
        m_accepted(setup(), m_softStart->value());
    btExitClick();
}

ChannelSetupFrame *ShowChannelSetupFrame(MessageLayer *layer, int channel, const ChannelSetup &setup, int softStart,
                                         const ChannelSetupFrame::Texts &texts, ChannelSetupFrame::Accepted accepted)
{
    ChannelSetupFrame *frame =
        DialogFrame::showOnce<ChannelSetupFrame>(layer, channel, setup, softStart, texts, std::move(accepted));
    // Null means that no new frame was made, and there is nothing to focus.
    if (frame)
        frame->minimumBox()->setFocus();
    return frame;
}
