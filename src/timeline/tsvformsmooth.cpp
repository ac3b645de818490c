/*
 * Lays out the smoothing dialog as a grid on the frame's panel and reports what the user does
 * through signals; it computes no smoothing itself. A change in either box emits settingsChanged,
 * easing() and step() give the current choice, and setSummary takes the outcome back and decides
 * whether OK can be pressed. Both ways out share m_answered, which lets at most one of accepted
 * and rejected through.
 */
#include "tsvformsmooth.h"

#include "ui/buttonstyle.h"
#include "ui/languagepass.h"
#include "ui/messagelayer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {
constexpr QSize kSmoothPanel{380, 190};
} // namespace

TsvFormSmooth::TsvFormSmooth(MessageLayer *layer, const QStringList &easings)
    : DialogFrame(layer, QStringLiteral("TsvFormSmooth"), Look{kSmoothPanel, 0.1, true, 20, Qt::black, Qt::white})
{
    setStyleSheet(QString::fromLatin1(kDialogButtonStyle));
    auto *grid = new QGridLayout(pDialogs);
    grid->setContentsMargins(18, 22, 18, 14);
    grid->setVerticalSpacing(8);

    auto *easingLabel = new QLabel(QStringLiteral("缓动"), pDialogs);
    easingLabel->setObjectName(QStringLiteral("labEasing"));
    m_easing = new QComboBox(pDialogs);
    m_easing->setObjectName(QStringLiteral("cbEasing"));
    m_easing->addItems(easings);
    // The enum value doubles as the row index, so easings must name them in the enum's order.
    m_easing->setCurrentIndex(int(MotionSmoothing::Easing::EaseInOut));
    easingLabel->setBuddy(m_easing);

    auto *stepLabel = new QLabel(QStringLiteral("步长"), pDialogs);
    stepLabel->setObjectName(QStringLiteral("labStep"));
    m_step = new QSpinBox(pDialogs);
    m_step->setObjectName(QStringLiteral("spinStep"));
    // The range comes before the value, because a spin box clamps a value to the range it has at
    // that moment.
    m_step->setRange(MotionSmoothing::kMinStep, MotionSmoothing::kMaxStep);
    m_step->setValue(MotionSmoothing::kDefaultStep);
    m_step->setSingleStep(10);
    m_step->setSuffix(QStringLiteral(" ms"));
    stepLabel->setBuddy(m_step);

    m_summary = new QLabel(pDialogs);
    m_summary->setObjectName(QStringLiteral("labSummary"));
    m_summary->setWordWrap(true);
    m_summary->setStyleSheet(QStringLiteral("color: #c92a2a;"));

    m_ok = new QPushButton(QStringLiteral("确定"), pDialogs);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), pDialogs);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {m_ok, cancel}) {
        b->setMinimumSize(90, 28);
        // Tab still reaches the buttons, but a click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    grid->addWidget(easingLabel, 0, 0);
    grid->addWidget(m_easing, 0, 1);
    grid->addWidget(stepLabel, 1, 0);
    grid->addWidget(m_step, 1, 1);
    grid->addWidget(m_summary, 2, 0, 1, 2);
    // The summary row takes the spare height, which keeps the buttons at the bottom.
    grid->setRowStretch(2, 1);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    setDefaultButton(m_ok);
    setCancelButton(cancel);
    // Connected after the starting values are set, so building the dialog emits no
    // settingsChanged.
    connect(m_easing, &QComboBox::currentIndexChanged, this, &TsvFormSmooth::settingsChanged);
    connect(m_step, &QSpinBox::valueChanged, this, &TsvFormSmooth::settingsChanged);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_answered)
            return;
        // Set before the signal, so a slot that closes the dialog from accepted() cannot also
        // cause rejected(). The frame lives on until its closing timer fires, and a second click
        // in that time stops at the check above.
        m_answered = true;
        emit accepted();
        DialogFrame::btExitClick();
    });
    // Escape clicks this button and the cross calls the same virtual method, so all three ways of
    // cancelling end in btExitClick below.
    connect(cancel, &QPushButton::clicked, this, &TsvFormSmooth::btExitClick);
    LanguagePass(QStringLiteral("TsvFormSmooth"), layer->language()).applyToControls(this);
}

MotionSmoothing::Easing TsvFormSmooth::easing() const
{
    // An empty list has index -1, which becomes 0, and an index of 5 would become 3, so the cast
    // stays within the four easings.
    return MotionSmoothing::Easing(std::clamp(m_easing->currentIndex(), 0, 3));
}

int TsvFormSmooth::step() const
{
    return m_step->value();
}

// A disabled OK also stops Enter from accepting, since the frame presses only a usable default
// button.
void TsvFormSmooth::setSummary(const QString &text, bool smoothable)
{
    m_summary->setText(text);
    m_ok->setEnabled(smoothable);
}

// A repeated call emits nothing more and merely restarts the closing timer.
void TsvFormSmooth::btExitClick()
{
    if (!m_answered) {
        m_answered = true;
        emit rejected();
    }
    DialogFrame::btExitClick();
}
