/*
 * Builds the fall-sensor dialog and passes the user's requests on as signals; it neither sends nor
 * stores anything itself. The check box switches the readings, which come back through showReading
 * into the live row. Button7 offers that row with the tolerance and command, and the receiver
 * answers with acceptSetUp, which copies the values to the stored row, or with refuseCommand,
 * which returns the user to the command box. Button5 closes through btExitClick, so the readings
 * are stopped first.
 */
#include "tsvformmpu6050.h"

#include "mpuformat.h"
#include "ui/buttonstyle.h"
#include "ui/languagepass.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kClassName = QStringLiteral("TsvFormMPU6050");
constexpr int kMargin = 18;
constexpr int kMinWidth = 440;

const char *kStyleSheet = R"(
QLabel#Labelp, QLabel#Labelr, QLabel#Labelw, QLabel#LabelYaw { color: #1c7ed6; }
QSpinBox:disabled { color: #212529; background: #f1f3f5; }
QPushButton { padding: 4px 14px; }
)";

QLabel *makeLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Stored and live values come from config.ini and the board: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QSpinBox *makeNumberBox(const char *name, int min, int max, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The range also limits values set by the program: a reading of 450 in a box from -400 to 400
    // shows as 400.
    box->setRange(min, max);
    box->setAlignment(Qt::AlignCenter);
    return box;
}
} // namespace

TsvFormMPU6050::TsvFormMPU6050(MessageLayer *layer, const QString &language, const Stored &stored)
    : DialogFrame(layer, kClassName, Look{QSize(kMinWidth, 240), 0.1, true, 20, Qt::black, Qt::white}),
      m_language(language)
{
    setStyleSheet(QString::fromLatin1(kDialogButtonStyle) + QString::fromLatin1(kStyleSheet));
    // One widget holds the whole layout, so SetLanguage can measure it and fit the panel around
    // it.
    m_content = new QWidget(pDialogs);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(makeLabel("Label8", QStringLiteral("Pitch"), m_content), 0, 1);
    grid->addWidget(makeLabel("Label11", QStringLiteral("Roll"), m_content), 0, 2);
    grid->addWidget(makeLabel("Label9", QStringLiteral("Yaw"), m_content), 0, 3);
    grid->addWidget(makeLabel("Label10", QStringLiteral("允许误差"), m_content), 0, 4);

    grid->addWidget(makeLabel("Label12", QStringLiteral("当前值"), m_content), 1, 0);
    LabelPitch = makeNumberBox("LabelPitch", -400, 400, m_content);
    LabelRoll = makeNumberBox("LabelRoll", -400, 400, m_content);
    // The live boxes display readings and take no input. The style sheet gives disabled boxes a
    // dark text colour so that the numbers stay readable.
    for (QSpinBox *live : {LabelPitch, LabelRoll}) {
        live->setReadOnly(true);
        live->setEnabled(false);
        live->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    LabelYaw = makeLabel("LabelYaw", QStringLiteral("0"), m_content);
    Labelwu = makeNumberBox("Labelwu", 0, 50, m_content);
    grid->addWidget(LabelPitch, 1, 1);
    grid->addWidget(LabelRoll, 1, 2);
    grid->addWidget(LabelYaw, 1, 3);
    grid->addWidget(Labelwu, 1, 4);

    grid->addWidget(makeLabel("label123", QStringLiteral("设置值"), m_content), 2, 0);
    Labelp = makeLabel("Labelp", stored.pitch, m_content);
    Labelr = makeLabel("Labelr", stored.roll, m_content);
    Labelw = makeLabel("Labelw", stored.tolerance, m_content);
    grid->addWidget(Labelp, 2, 1);
    grid->addWidget(Labelr, 2, 2);
    // Column 3 stays empty in this row: yaw is shown live but has no stored value.
    grid->addWidget(Labelw, 2, 4);
    column->addLayout(grid);

    auto *command = new QHBoxLayout;
    // Stored carries no command, so the box opens with this fixed text, which the user may edit.
    Edit1ag = new QLineEdit(QStringLiteral("#0GC1"), m_content);
    Edit1ag->setObjectName(QStringLiteral("Edit1ag"));
    Edit1ag->setAlignment(Qt::AlignCenter);
    command->addWidget(Edit1ag, 1);
    CheckBoxshowmpu = new QCheckBox(QStringLiteral("获取传感器数据"), m_content);
    CheckBoxshowmpu->setObjectName(QStringLiteral("CheckBoxshowmpu"));
    // Any change, the program's own included, starts or stops the readings.
    connect(CheckBoxshowmpu, &QCheckBox::toggled, this, &TsvFormMPU6050::CheckBoxshowmpuChange);
    command->addWidget(CheckBoxshowmpu);
    column->addLayout(command);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button7 = new QPushButton(QStringLiteral("设置"), m_content);
    Button7->setObjectName(QStringLiteral("Button7"));
    connect(Button7, &QPushButton::clicked, this, &TsvFormMPU6050::Button7Click);
    Button5 = new QPushButton(QStringLiteral("确定"), m_content);
    Button5->setObjectName(QStringLiteral("Button5"));
    connect(Button5, &QPushButton::clicked, this, &TsvFormMPU6050::Button5Click);
    for (QPushButton *b : {Button7, Button5}) {
        // A mouse click does not move the focus to these buttons, while the Tab key still reaches
        // them.
        b->setFocusPolicy(Qt::TabFocus);
        buttons->addWidget(b);
    }
    setDefaultButton(Button5);
    column->addLayout(buttons);

    // This comes last because it translates and measures the controls, which must all exist by
    // then.
    SetLanguage();
}

void TsvFormMPU6050::dialogsResized()
{
    // Until the constructor has created the content there is nothing to place.
    if (m_content)
        m_content->setGeometry(pDialogs->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

void TsvFormMPU6050::SetLanguage()
{
    LanguagePass(kClassName, m_language).applyToControls(this);
    m_content->adjustSize();
    // The size hint is taken after the captions changed. A hint of 380 by 200 needs 416 by 236
    // with both margins, and the width is then raised to 440.
    const QSize need = m_content->sizeHint() + QSize(2 * kMargin, 2 * kMargin);
    pDialogs->resize(std::max(need.width(), kMinWidth), need.height());
    // Called directly, so the content is placed even if the panel kept its size.
    dialogsResized();
}

TsvFormMPU6050::Stored TsvFormMPU6050::stored() const
{
    return {Labelp->text(), Labelr->text(), Labelw->text()};
}

void TsvFormMPU6050::CheckBoxshowmpuChange(bool ticked)
{
    emit readingsSwitched(ticked);
}

void TsvFormMPU6050::showReading(const QString &pitch, const QString &roll, const QString &yaw)
{
    if (const auto v = MpuFormat::readingValue(pitch))
        LabelPitch->setValue(*v);
    if (const auto v = MpuFormat::readingValue(roll))
        LabelRoll->setValue(*v);
    LabelYaw->setText(yaw);
}

void TsvFormMPU6050::Button7Click()
{
    // These are the numbers in the boxes, already whole and within range, not the text the board
    // sent.
    emit setUpRequested(LabelPitch->value(), LabelRoll->value(), Labelwu->value(), Edit1ag->text());
}

void TsvFormMPU6050::acceptSetUp()
{
    // The boxes are read again here, so this has to follow setUpRequested before another reading
    // is shown; otherwise the stored row takes values other than those handed on.
    Labelp->setText(QString::number(LabelPitch->value()));
    Labelr->setText(QString::number(LabelRoll->value()));
    Labelw->setText(QString::number(Labelwu->value()));
}

void TsvFormMPU6050::refuseCommand()
{
    Edit1ag->setFocus(Qt::OtherFocusReason);
    Edit1ag->selectAll();
}

void TsvFormMPU6050::Button5Click()
{
    btExitClick();
}

void TsvFormMPU6050::btExitClick()
{
    // A second close while the first is running must not emit stopOnClose again.
    if (isClosing())
        return;
    emit stopOnClose();
    // Unticking emits readingsSwitched(false) through the toggled signal if the box was ticked; an
    // unticked box emits nothing more. Both signals go out before the base class closes the
    // dialog.
    CheckBoxshowmpu->setChecked(false);
    DialogFrame::btExitClick();
}
