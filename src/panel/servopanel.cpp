/*
 * Draws the panel and runs its channels, buttons, context menu and move mode. A channel's slider
 * change goes through ServoChang to the live sender m_live, whose send, move and pose requests
 * leave again as the panel's own signals; the master slider takes the same path. CreateServos must
 * run before a state string can have any effect, because XMLtoServoXY skips channels that do not
 * exist. Layouts and stored states share that one routine, which holds sending back while it
 * works, and ServoXYtoString writes the state out again when move mode ends. The visibility boxes,
 * the surface's size and the Tab order are kept in step as channels appear, vanish or move.
 */
#include "servopanel.h"

#include "panel/colortext.h"
#include "panel/panellayouts.h"
#include "panel/panelstate.h"
#include "ui/shapewidget.h"
#include "panel/tfservo.h"
#include "ui/designed.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr TAlphaColor kFill = 0xFFFFFFFF;
constexpr TAlphaColor kMoveFill = 0xFFDDA0DD; // plum
const QColor kOutline(0xCE, 0xD4, 0xDA);

// Channel colours by group of eight: Cornflowerblue, Darkorchid, Darkseagreen, Lightskyblue.
constexpr std::array<TAlphaColor, 4> kGroupColors = {0xFF6495ED, 0xFF9932CC, 0xFF8FBC8F, 0xFF87CEFA};

// Places on the panel as designed for a width of 1000, kept at the same distance from
// the right edge as the panel resizes.
constexpr int kDesignWidth = 1000;
constexpr QRect kVisibilityBoxes(811, 37, 172, 303);
constexpr int kButtonTop = 4;
constexpr QSize kButtonSize(45, 25);
constexpr int kBtnslLeft = 836;
constexpr int kBtnreadpwmLeft = 887;
constexpr int kBtnstopLeft = 937;
// Room beside a button's caption: the style sheet's padding and border, and a little air.
constexpr int kCaptionRoom = 12;
constexpr int kBtnslGap = kBtnreadpwmLeft - kBtnslLeft - kButtonSize.width();          // 6
constexpr int kBtnreadpwmGap = kBtnstopLeft - kBtnreadpwmLeft - kButtonSize.width();   // 5
constexpr int kButtonsRightMargin = kDesignWidth - kBtnstopLeft - kButtonSize.width(); // 18
// The margin gives way down to this before the panel stops narrowing, so that the widest
// captions still fit beside the top row at the designed width.
constexpr int kMinRightMargin = 4;
// The right edge of the grid layout's eighth column (x 720, 90 wide) on the panel.
constexpr int kGridRight = 1 + 720 + 90;

// Channel boxes: four columns, eight rows, numbered along the rows.
constexpr std::array<int, 4> kBoxColumns = {5, 47, 88, 129};
constexpr std::array<int, 8> kBoxRows = {73, 102, 131, 160, 189, 218, 247, 276};
constexpr QSize kChannelBoxSize(40, 19);
constexpr QSize kGroupBoxSize(84, 19);

// Free room kept beyond the farthest channel, so it never sits flush with a scroll bar.
constexpr int kExtentMargin = 5;
// Places from a stored string are kept within this, far from where pixel arithmetic
// would overflow; no screen comes near it.
constexpr int kPlaceLimit = 1'000'000;

// Scoped to the panel: it goes into the window's sheet, where the window's own button
// rules must not outweigh it.
const char *kStyleSheet = R"(
QWidget#ServopanelX QPushButton[look="redbtn"] {
    background: #e03131; color: white; border: 1px solid #c92a2a; border-radius: 3px;
    padding: 0px; font-size: 12px;
}
QWidget#ServopanelX QPushButton[look="redbtn"]:hover { background: #f03e3e; }
QWidget#ServopanelX QPushButton[look="redbtn"]:pressed { background: #c92a2a; }
QWidget#ServopanelX QPushButton[look="redbtn"]:disabled { background: #adb5bd; border-color: #adb5bd; }
QWidget#ServopanelX QWidget#pangvisibleset QCheckBox { font-size: 12px; color: #212529; spacing: 3px; }
)";

// Set on the slider itself: it is created without a parent and may be placed outside the panel,
// where rules scoped to ServopanelX would not reach it.
const char *kMasterSliderStyle = R"(
QSlider::groove:horizontal {
    height: 4px; border-radius: 2px;
    background: #dee2e6; border: 1px solid rgba(0, 0, 0, 45);
}
QSlider::sub-page:horizontal {
    height: 4px; border-radius: 2px;
    background: #4dabf7; border: 1px solid rgba(0, 0, 0, 45);
}
QSlider::handle:horizontal {
    width: 10px; margin: -4px 0; border-radius: 6px;
    background: white; border: 1px solid rgba(0, 0, 0, 120);
}
QSlider::handle:horizontal:hover { background: #e7f5ff; border-color: #1c7ed6; }
)";

// The windows are designed in Simplified Chinese; a language pass re-labels them later.
QString designedCaption(const QString &name)
{
    return Designed::caption(name, name);
}

// Keeps the designed distance to the right edge. The visibility boxes, designed at 811 and 172
// wide, end 17 short of 1000; on a panel 1200 wide they go to 1200 - 17 - 172 = 1011.
int rightAnchored(int panelWidth, int designedLeft, int width)
{
    return panelWidth - (kDesignWidth - designedLeft - width) - width;
}

int clampPlace(int v)
{
    return std::clamp(v, -kPlaceLimit, kPlaceLimit);
}

// Subtracts in 64 bits and then clamps, because both values can come from a stored string:
// 2147483647 minus -1 gives 2147483647 instead of overflowing int.
int saturatedDifference(int a, int b)
{
    return int(std::clamp<qint64>(qint64(a) - b, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// The three lambdas are the live sender's whole view of the channels: read one pulse, write one
// pulse to all, list the shown ones. They look at m_servos when called, so it does not matter that
// the channels are created later.
ServoPanel::ServoPanel(DonotSend &donotsend, QWidget *parent)
    : QWidget(parent)
    , donotsend(donotsend)
    , m_live(donotsend,
             LiveSend::Channels{
                 [this](int channel) {
                     const TFServo *s = servo(channel);
                     return s ? s->GetServoDQ() : 0;
                 },
                 [this](int pulse) {
                     // Hidden channels take the pulse too, so they stay level with the rest, while
                     // the list below offers only shown channels for sending.
                     for (TFServo *s : m_servos)
                         if (s)
                             s->SetServoDQ(pulse);
                 },
                 [this] {
                     QList<LiveSend::Channel> shown;
                     for (int n = 1; n <= kChannels; ++n)
                         if (channelShown(n))
                             shown.append({n, m_servos[n]->GetServoDQ()});
                     return shown;
                 }})
{
    setObjectName(QStringLiteral("ServopanelX"));
    setMinimumSize(200, 120);
    connect(&m_live, &LiveSend::sendRequested, this, &ServoPanel::sendRequested);
    connect(&m_live, &LiveSend::moveRequested, this, &ServoPanel::moveRequested);
    connect(&m_live, &LiveSend::poseRequested, this, &ServoPanel::poseRequested);

    Servopanel = new QScrollArea(this);
    Servopanel->setObjectName(QStringLiteral("Servopanel"));
    Servopanel->setFrameShape(QFrame::NoFrame);
    Servopanel->setWidgetResizable(true);
    // The frame's fill and the picture show through the scroll box.
    Servopanel->viewport()->setAutoFillBackground(false);

    m_surface = new QWidget;
    m_surface->setObjectName(QStringLiteral("ServopanelContent"));
    m_surface->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter gives the panel the surface's double-clicks, which toggle move mode, and its
    // resizes, which the picture has to follow.
    m_surface->installEventFilter(this);
    Servopanel->setWidget(m_surface);
    m_surface->setAutoFillBackground(false); // setWidget() turned it on

    Image1 = new QLabel(m_surface);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageOpacity = new QGraphicsOpacityEffect(Image1);
    m_imageOpacity->setOpacity(1.0);
    Image1->setGraphicsEffect(m_imageOpacity);

    buildButtons();
    buildMenu();

    // Created without a parent so that the window can place it where it likes; the destructor
    // deletes it if nobody has adopted it. Range and value are set before the connection is made,
    // so the starting 1500 does not reach the live sender as a master move.
    m_trackBar1 = new QSlider(Qt::Horizontal);
    m_trackBar1->setObjectName(QStringLiteral("TrackBar1"));
    m_trackBar1->setStyleSheet(QString::fromLatin1(kMasterSliderStyle));
    m_trackBar1->setFixedSize(200, 12);
    m_trackBar1->setRange(500, 2500);
    m_trackBar1->setValue(1500);
    m_trackBar1->setPageStep(100);
    connect(m_trackBar1, &QSlider::valueChanged, this, &ServoPanel::TrackBar1Tracking);

    connect(m_surface, &QWidget::customContextMenuRequested, this, &ServoPanel::popupMenu);

    resize(kDesignWidth, 400);
    fitButtons();
}

QString ServoPanel::styleSheet()
{
    return QString::fromLatin1(kStyleSheet) + TFServo::styleSheet();
}

ServoPanel::~ServoPanel()
{
    // The children outlive this body; nothing they or the slider do on their way out
    // may reach a half-destroyed panel.
    m_surface->removeEventFilter(this);
    for (TFServo *s : m_servos) {
        if (s) {
            s->removeEventFilter(this);
            s->disconnect(this);
        }
    }
    if (m_trackBar1) {
        // m_trackBar1 is tested first because the slider may already have gone with the window
        // that adopted it. With a living parent it is only disconnected, since that parent deletes
        // it.
        m_trackBar1->disconnect(this);
        if (!m_trackBar1->parent())
            delete m_trackBar1.data();
    }
}

void ServoPanel::buildButtons()
{
    // One name serves as object name and as key to the designed caption. The "look" property is
    // what the style sheet's button rules select on, so a button without it would lose the red
    // style.
    const auto make = [this](const char *name) {
        auto *b = new QPushButton(designedCaption(QLatin1StringView(name)), this);
        b->setObjectName(QLatin1StringView(name));
        b->setProperty("look", QStringLiteral("redbtn"));
        b->resize(kButtonSize);
        return b;
    };
    btnsl = make("btnsl");
    btnreadpwm = make("btnreadpwm");
    btnstop = make("btnstop");
    connect(btnsl, &QPushButton::clicked, this, &ServoPanel::btnslClicked);
    connect(btnreadpwm, &QPushButton::clicked, this, &ServoPanel::btnreadpwmClicked);
    connect(btnstop, &QPushButton::clicked, this, &ServoPanel::btnstopClicked);
}

// Built when move mode first shows them: 37 widgets the start-up need not build and style.
void ServoPanel::ensureVisibilityBoxes()
{
    if (pangvisibleset)
        return;
    pangvisibleset = new ShapeWidget(ShapeWidget::Shape::RoundedRect, this);
    pangvisibleset->setObjectName(QStringLiteral("pangvisibleset"));
    pangvisibleset->resize(kVisibilityBoxes.size());
    pangvisibleset->setCornerRadius(6);
    pangvisibleset->setFill(QColor(0xF8, 0xF9, 0xFA));
    pangvisibleset->setStroke(QColor(0xAD, 0xB5, 0xBD));

    // In the Tab order after the buttons, where they were when built with the panel.
    QWidget *before = btnstop;
    // Each box becomes the next stop after the one made before it, so the order of the calls is
    // the Tab order. The tick is set here, before the callers connect toggled, so building a box
    // changes no channel's visibility.
    const auto makeBox = [this, &before](const QString &name, const QString &text, QPoint at, QSize size) {
        auto *box = new QCheckBox(text, pangvisibleset);
        box->setObjectName(name);
        box->setGeometry(QRect(at, size));
        box->setChecked(true);
        QWidget::setTabOrder(before, box);
        before = box;
        return box;
    };
    CheckBox1_8 = makeBox(QStringLiteral("CheckBox1_8"), QStringLiteral("S1-S8"), {5, 7}, kGroupBoxSize);
    CheckBox9_16 = makeBox(QStringLiteral("CheckBox9_16"), QStringLiteral("S9-S16"), {93, 7}, kGroupBoxSize);
    CheckBox17_24 = makeBox(QStringLiteral("CheckBox17_24"), QStringLiteral("S17-S24"), {5, 33}, kGroupBoxSize);
    CheckBox25_32 = makeBox(QStringLiteral("CheckBox25_32"), QStringLiteral("S25-S32"), {93, 33}, kGroupBoxSize);
    connect(CheckBox1_8, &QCheckBox::toggled, this, &ServoPanel::CheckBox1_8Change);
    connect(CheckBox9_16, &QCheckBox::toggled, this, &ServoPanel::CheckBox9_16Change);
    connect(CheckBox17_24, &QCheckBox::toggled, this, &ServoPanel::CheckBox17_24Change);
    connect(CheckBox25_32, &QCheckBox::toggled, this, &ServoPanel::CheckBox25_32Change);

    for (int n = 1; n <= kChannels; ++n) {
        // Channel 6, for example, has index 5: column 5 % 4 = 1 at x 47, row 5 / 4 = 1 at y 102.
        const QPoint at(kBoxColumns[(n - 1) % 4], kBoxRows[(n - 1) / 4]);
        QCheckBox *box = makeBox(QStringLiteral("CheckBoxS%1").arg(n), QStringLiteral("S%1").arg(n), at,
                                 kChannelBoxSize);
        box->setProperty("Tag", n);
        m_channelBoxes[n] = box;
        connect(box, &QCheckBox::toggled, this, [this, box] { CheckBoxS1Change(box); });
    }
    pangvisibleset->hide();
    // Ticked as the channels are shown now.
    for (int n = 1; n <= kChannels; ++n)
        showBoxState(n);
    // A language pass that ran before the boxes existed could not reach them, so the language held
    // from it is applied to them now.
    if (m_language)
        m_language->applyToControls(pangvisibleset);
    placeAnchored();
}

void ServoPanel::buildMenu()
{
    // Entries appear in the order they are added here. The name passed to add is also the key for
    // the caption, so renaming an entry changes the text lookup as well.
    MenuPanel = new QMenu(this);
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    const auto add = [this](const char *name, bool enabled) {
        const QString objectName = QLatin1StringView(name);
        QAction *a = MenuPanel->addAction(designedCaption(objectName));
        a->setObjectName(objectName);
        a->setEnabled(enabled);
        return a;
    };
    // Shown only when the menu opens on a channel.
    MenuLimits = add("MenuLimits", true);
    m_limitsSeparator = MenuPanel->addSeparator();
    // Loading a file relative to the panel needs action files; its owner enables it.
    MenuItem11 = add("MenuItem11", false);
    MenuPanel->addSeparator();
    MenuReadCK = add("MenuReadCK", true);
    MenuItem8 = add("MenuItem8", true);
    MenuPanel->addSeparator();
    MenuItem9 = add("MenuItem9", true);
    MenuPanel->addSeparator();
    Menu2_Move = add("Menu2_Move", true);
    Menu2_Move->setCheckable(true);
    Menu2_Reset = add("Menu2_Reset", true);
    MenuPanel->addSeparator();
    Menu2_Hexapod = add("Menu2_Hexapod", true);
    Menu2_17dof = add("Menu2_17dof", true);
    Menu2_arm = add("Menu2_arm", true);
    MenuPanel->addSeparator();
    MenuIimg = add("MenuIimg", true);

    // The channel is the one popupMenu stored when the menu opened; 0 means the menu was opened on
    // free surface, and then nothing is requested.
    connect(MenuLimits, &QAction::triggered, this, [this] {
        if (m_menuChannel != 0)
            emit limitsRequested(m_menuChannel);
    });
    connect(MenuItem11, &QAction::triggered, this, &ServoPanel::MenuItem11Clicked);
    connect(MenuReadCK, &QAction::triggered, this, &ServoPanel::MenuReadCKClicked);
    connect(MenuItem8, &QAction::triggered, this, &ServoPanel::MenuItem8Clicked);
    connect(MenuItem9, &QAction::triggered, this, &ServoPanel::MenuItem9Clicked);
    connect(Menu2_Move, &QAction::triggered, this, &ServoPanel::Menu2_MoveClick);
    connect(Menu2_Reset, &QAction::triggered, this, &ServoPanel::Menu2_ResetClick);
    connect(Menu2_Hexapod, &QAction::triggered, this, &ServoPanel::Menu2_HexapodClick);
    connect(Menu2_17dof, &QAction::triggered, this, &ServoPanel::Menu2_17dofClick);
    connect(Menu2_arm, &QAction::triggered, this, &ServoPanel::Menu2_armClick);
    connect(MenuIimg, &QAction::triggered, this, &ServoPanel::MenuIimgClick);
}

void ServoPanel::popupMenu(const QPoint &pos)
{
    // Cleared first, so that a click on free surface does not keep the channel of the last menu.
    // childAt() gives the innermost widget, perhaps a label or slider inside a channel, so the
    // loop climbs through the parents until it meets a channel or the surface.
    m_menuChannel = 0;
    for (QWidget *w = m_surface->childAt(pos); w && w != m_surface; w = w->parentWidget()) {
        if (auto *servo = qobject_cast<TFServo *>(w)) {
            m_menuChannel = servo->tag();
            break;
        }
    }
    MenuLimits->setVisible(m_menuChannel != 0);
    m_limitsSeparator->setVisible(m_menuChannel != 0);
    MenuPanel->popup(m_surface->mapToGlobal(pos));
}

// Must run again whenever a caption changes, because the button widths decide both the places and
// the panel's minimum width. With all three at the designed 45 the minimum is 811 + 6 + 146 + 4 =
// 967.
void ServoPanel::fitButtons()
{
    // Buttons keep their designed width unless a language needs more for its caption,
    // measured in the font their style gives them.
    for (QPushButton *b : {btnsl, btnreadpwm, btnstop}) {
        b->ensurePolished();
        // A caption 50 pixels wide makes the button 62 wide; one of 30 would need only 42, so the
        // button keeps its 45.
        b->resize(std::max(kButtonSize.width(), b->fontMetrics().horizontalAdvance(b->text()) + kCaptionRoom),
                  kButtonSize.height());
    }
    // Wide enough that the buttons stay clear of the grid layout's top row.
    setMinimumWidth(kGridRight + kBtnslGap + buttonsWidth() + kMinRightMargin);
    placeAnchored();
}

int ServoPanel::buttonsWidth() const
{
    return btnsl->width() + btnreadpwm->width() + btnstop->width() + kBtnslGap + kBtnreadpwmGap;
}

// At width 1000 with designed buttons, 1000 - 811 - 6 - 146 leaves 37, which is clamped to the
// designed margin of 18 and puts btnstop at 937. At the minimum width of 967 just 4 remain, and
// btnsl then starts at 817, still 6 clear of the grid.
void ServoPanel::placeAnchored()
{
    const int w = width();
    // The inset of one pixel on each side leaves the outline from paintEvent uncovered.
    Servopanel->setGeometry(rect().adjusted(1, 1, -1, -1));
    if (pangvisibleset)
        pangvisibleset->move(rightAnchored(w, kVisibilityBoxes.x(), kVisibilityBoxes.width()), kVisibilityBoxes.y());
    // Right to left from the designed margin, at the designed gaps; the margin gives way
    // first when the panel is narrow.
    const int margin = std::clamp(w - kGridRight - kBtnslGap - buttonsWidth(), kMinRightMargin, kButtonsRightMargin);
    btnstop->move(w - margin - btnstop->width(), kButtonTop);
    btnreadpwm->move(btnstop->x() - kBtnreadpwmGap - btnreadpwm->width(), kButtonTop);
    btnsl->move(btnreadpwm->x() - kBtnslGap - btnsl->width(), kButtonTop);
    if (pangvisibleset)
        pangvisibleset->raise();
    // The buttons are siblings of the scroll area and overlap it, so they are raised to stay
    // visible and clickable; coming last, they also lie above the visibility boxes.
    for (QWidget *top : {btnsl, btnreadpwm, btnstop})
        top->raise();
}

void ServoPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAnchored();
}

void ServoPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(ServoEnableMove ? kMoveFill : kFill));
    p.setPen(kOutline);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// One filter serves the surface and all channels, told apart by the watched object. Only the left
// double-click on the surface is consumed; everything else goes on to its receiver.
bool ServoPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_surface) {
        if (type == QEvent::MouseButtonDblClick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            ServopanelDblClick();
            return true;
        }
        if (type == QEvent::Resize)
            Image1->setGeometry(m_surface->rect());
        return QWidget::eventFilter(watched, event);
    }
    // A channel moved, resized (its colour editor), appeared or vanished: the surface
    // must still reach its farthest edge.
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ShowToParent
        || type == QEvent::HideToParent) {
        // During bulk updates m_holdExtent suppresses this, and the routine that set it calls
        // updateExtent once at the end instead of once per moved channel.
        if (!m_holdExtent && qobject_cast<TFServo *>(watched))
            updateExtent();
    }
    return QWidget::eventFilter(watched, event);
}

void ServoPanel::updateExtent()
{
    // Starts as a null rectangle, which united() ignores, so the result covers just the channels
    // that are not hidden. If none is left, the minimum goes back to zero and the scroll bars have
    // nothing to reach.
    QRect extent;
    for (const TFServo *s : m_servos)
        if (s && !s->isHidden())
            extent = extent.united(s->geometry());
    // QRect::right() is the last pixel inside, hence the + 1: a channel at x 720 and 90 wide has
    // right() 809, and the surface must be at least 809 + 1 + 5 = 815 wide.
    const QSize size(std::max(0, extent.right() + 1 + kExtentMargin), std::max(0, extent.bottom() + 1 + kExtentMargin));
    if (extent.isNull())
        m_surface->setMinimumSize(0, 0);
    else if (m_surface->minimumSize() != size)
        m_surface->setMinimumSize(size);
}

// Works once: when channel 1 exists, later calls change nothing, whatever their arguments. The
// count is held within 0..kChannels, so the index into m_servos stays in range.
void ServoPanel::CreateServos(int count, int min, int max, const QList<int> &hiddenAtStart)
{
    if (m_servos[1])
        return;
    {
        const QScopedValueRollback hold(m_holdExtent, true);
        count = std::clamp(count, 0, kChannels);
        for (int i = 1; i <= count; ++i) {
            const bool hidden = hiddenAtStart.contains(i);
            // A channel hidden at start puts off building its parts until it is shown. It then
            // emits partsBuilt, and placeInTabOrder moves its controls to their proper stop.
            auto *s = new TFServo(m_surface, hidden ? TFServo::Parts::WhenShown : TFServo::Parts::Built);
            s->setTag(i);
            s->setObjectName(QStringLiteral("Servo%1").arg(i));
            s->setPulseRange(min, max);
            s->setRelativeRange(-max, max);
            s->SetServoColor(kGroupColors[(i - 1) / 8]);
            s->updatePartColors();
            // Eight channels to a row, 100 apart, with rows 87 apart: channel 10 has index 9, so
            // it goes to x 1 * 100 + 10 = 110 and y 1 * 87 + 20 = 107.
            s->move(((i - 1) % 8) * 100 + 10, ((i - 1) / 8) * 87 + 20);
            s->setVisible(!hidden);
            s->installEventFilter(this);
            m_servos[i] = s;
            // Connected after range, colour and place are set, so creating a channel does not
            // reach ServoChang and the live sender.
            connect(s, &TFServo::barChanged, this, &ServoPanel::ServoChang);
            connect(s, &TFServo::labDoubleClicked, this, &ServoPanel::labDoubleClicked);
            connect(s, &TFServo::editbarnumDoubleClicked, this, &ServoPanel::editbarnumDoubleClicked);
            connect(s, &TFServo::partsBuilt, this, &ServoPanel::placeInTabOrder);
        }
    }
    updateExtent();
}

// A channel that built its parts late puts them where they would have been: after the
// nearest channel before it, or after the panel's own controls.
void ServoPanel::placeInTabOrder(int channel)
{
    QWidget *before = nullptr;
    // If channel 5 builds late while 4 is still without parts and 3 has them, 5 follows the last
    // control of 3. The channel passed in must exist, as it does when its own partsBuilt signal
    // brings us here.
    for (int n = channel - 1; n >= 1 && !before; --n) {
        if (m_servos[n] && m_servos[n]->hasParts())
            before = m_servos[n]->tabControls().constLast();
    }
    if (!before)
        before = m_channelBoxes[kChannels] ? static_cast<QWidget *>(m_channelBoxes[kChannels]) : btnstop;
    for (QWidget *control : servo(channel)->tabControls()) {
        QWidget::setTabOrder(before, control);
        before = control;
    }
}

// The checked way to a channel: 0, numbers beyond kChannels and channels not yet created all give
// null, which callers have to test for.
TFServo *ServoPanel::servo(int channel) const
{
    return channel >= 1 && channel <= kChannels ? m_servos[channel] : nullptr;
}

TFServo *ServoPanel::findServo(QStringView name) const
{
    // The null test is needed because entry 0 is not filled by CreateServos. Case is ignored, so
    // "servo3" finds Servo3.
    for (TFServo *s : m_servos)
        if (s && name.compare(s->objectName(), Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

// Asks isHidden() and not isVisible(): before the window is on screen every child counts as not
// visible, and a state saved or sent then would lose its channels.
bool ServoPanel::channelShown(int channel) const
{
    const TFServo *s = servo(channel);
    return s && !s->isHidden();
}

// The path for changing visibility after creation. Calling setVisible on a channel directly would
// leave its box and its group's box with the old tick.
void ServoPanel::setChannelShown(int channel, bool shown)
{
    TFServo *s = servo(channel);
    if (!s)
        return;
    s->setVisible(shown);
    showBoxState(channel);
}

// The boxes always tell the truth, also when a layout or a file changed visibility
// while they are on screen: a stale tick would take two clicks to act.
void ServoPanel::showBoxState(int channel)
{
    if (!pangvisibleset)
        return;
    if (QCheckBox *box = m_channelBoxes[channel]) {
        // Without the blocker, correcting the tick would run CheckBoxS1Change and from there this
        // function again.
        const QSignalBlocker block(box);
        box->setChecked(channelShown(channel));
    }
    // Channel 10 gives 9 / 8 * 8 + 1 = 9 and group index 1, that is CheckBox9_16. The group is
    // ticked only if all eight channels are shown; a channel that was not created counts as
    // hidden.
    const int first = (channel - 1) / 8 * 8 + 1;
    QCheckBox *group = std::array{CheckBox1_8, CheckBox9_16, CheckBox17_24, CheckBox25_32}[(channel - 1) / 8];
    bool all = true;
    for (int n = first; n < first + 8; ++n)
        all = all && channelShown(n);
    // This blocker matters most: hiding one channel clears the group's tick, and an unblocked
    // signal would then hide the other seven through setGroupShown.
    const QSignalBlocker block(group);
    group->setChecked(all);
}

void ServoPanel::CheckBoxS1Change(QCheckBox *box)
{
    setChannelShown(box->property("Tag").toInt(), box->isChecked());
}

void ServoPanel::CheckBox1_8Change()
{
    setGroupShown(1, CheckBox1_8->isChecked());
}

void ServoPanel::CheckBox9_16Change()
{
    setGroupShown(9, CheckBox9_16->isChecked());
}

void ServoPanel::CheckBox17_24Change()
{
    setGroupShown(17, CheckBox17_24->isChecked());
}

void ServoPanel::CheckBox25_32Change()
{
    setGroupShown(25, CheckBox25_32->isChecked());
}

// The wanted state comes in as a value because the group box changes during the loop: each
// setChannelShown recomputes its tick, which may be off until the eighth channel has been shown.
void ServoPanel::setGroupShown(int first, bool shown)
{
    for (int n = first; n < first + 8; ++n)
        setChannelShown(n, shown);
}

void ServoPanel::ServoChang(int channel)
{
    m_live.ServoChang(channel);
}

void ServoPanel::TrackBar1Tracking(int value)
{
    m_live.TrackBar1Tracking(value);
}

void ServoPanel::setTimeTextSource(std::function<QString()> source)
{
    m_live.setTimeTextSource(std::move(source));
}

void ServoPanel::ServopanelDblClick()
{
    setMoveMode(!ServoEnableMove);
}

// Qt has already flipped the entry's check mark when this runs. The toggle goes by ServoEnableMove
// instead, and setMoveMode then sets the mark to match.
void ServoPanel::Menu2_MoveClick()
{
    ServopanelDblClick();
}

// Switching on only changes the display. Switching off also emits layoutSaved with the complete
// state, even if move mode was already off, so a call with false is never without effect.
void ServoPanel::setMoveMode(bool on)
{
    if (on) {
        // Has to come before the loop, which uses m_channelBoxes without a null test.
        ensureVisibilityBoxes();
        m_imageOpacity->setOpacity(0.3);
        for (int n = 1; n <= kChannels; ++n) {
            if (TFServo *s = m_servos[n]) {
                s->setMoveMode(true);
                // Should a tick change here, its handler merely sets the channel to the visibility
                // it already has.
                m_channelBoxes[n]->setChecked(!s->isHidden());
            }
        }
        pangvisibleset->show();
        pangvisibleset->raise();
        ServoEnableMove = true;
        Menu2_Move->setChecked(true);
        update();
        return;
    }
    if (pangvisibleset)
        pangvisibleset->hide();
    ServoEnableMove = false;
    Menu2_Move->setChecked(false);
    // Repaints the panel, whose fill in paintEvent depends on ServoEnableMove.
    update();
    m_imageOpacity->setOpacity(1.0);
    for (TFServo *s : m_servos)
        if (s)
            s->setMoveMode(false);
    emit layoutSaved(ServoXYtoString());
}

void ServoPanel::Menu2_ResetClick()
{
    applyLayout(PanelLayouts::grid());
}

void ServoPanel::Menu2_HexapodClick()
{
    applyLayout(PanelLayouts::hexapod());
}

void ServoPanel::Menu2_17dofClick()
{
    applyLayout(PanelLayouts::humanoid17());
}

void ServoPanel::Menu2_armClick()
{
    applyLayout(PanelLayouts::arm6());
}

// Passes true, so that a layout entry with a "D" sets the channel's reference as well as its
// position.
void ServoPanel::applyLayout(const QString &layout)
{
    XMLtoServoXY(true, layout);
}

// With setxd, P1600D100 gives the channel reference 1500, position 1600 and difference 100.
// Without it the channel goes to the reference itself, 1500, and the 1600 is not shown. An entry
// without a "D" changes only visibility and place, and channels the text does not name stay as
// they are.
void ServoPanel::XMLtoServoXY(bool setxd, const QString &temp)
{
    // Whoever calls, applying a state is a bulk update that the board must not hear.
    const DonotSend::Scope quiet(donotsend);
    {
        const QScopedValueRollback hold(m_holdExtent, true);
        for (const PanelState::Entry &e : PanelState::parse(temp)) {
            TFServo *s = servo(e.channel);
            if (!s)
                continue;
            setChannelShown(e.channel, e.shown);
            s->move(clampPlace(e.x), clampPlace(e.y));
            if (!e.hasD)
                continue;
            if (setxd) {
                s->SetServoCK(saturatedDifference(e.p, e.d));
                s->SetServoDQ(e.p);
                // When P did not change, writing R alone has left D behind; it must be
                // P - R before it is shown or stored again.
                s->SetServoXD(s->GetServoDQ() - s->GetServoCK());
                // Read back from the channel and not taken from the text, so that m_servocankao
                // agrees with the reference the channel really holds.
                m_servocankao[e.channel] = s->GetServoCK();
            } else {
                // Here the reference becomes the position and is noted in m_servocankao, while the
                // channel's own R is not written.
                const int pulse = saturatedDifference(e.p, e.d);
                s->SetServoDQ(pulse);
                m_servocankao[e.channel] = pulse;
            }
        }
    }
    updateExtent();
}

// Hidden channels are written too, with their place and values, so showing them after a reload
// puts them back where they were. Each entry carries a "D", which XMLtoServoXY needs to restore
// pulses.
QString ServoPanel::ServoXYtoString() const
{
    QList<PanelState::Entry> entries;
    for (int n = 1; n <= kChannels; ++n) {
        const TFServo *s = m_servos[n];
        if (!s)
            continue;
        PanelState::Entry e;
        e.channel = n;
        e.shown = !s->isHidden();
        e.x = s->x();
        e.y = s->y();
        e.p = s->GetServoDQ();
        e.hasD = true;
        e.d = s->GetServoXD();
        entries.append(e);
    }
    return PanelState::build(entries);
}

void ServoPanel::setAngleDisplay(int mode, bool show)
{
    for (TFServo *s : m_servos) {
        if (!s)
            continue;
        // The angles are refreshed before they are shown, so no old figure appears first. When
        // show is false the mode is not used, and each channel keeps the one it has.
        if (show) {
            s->SetServoAngle(mode);
            s->refreshAngles();
        }
        s->SetServoShowJD(show);
    }
}

// For a stored path: it reports the outcome only by its return value, whereas pictureChosen emits
// imageChosen or imageFailed.
bool ServoPanel::loadBackground(const QString &path)
{
    if (path.isEmpty() || path == QLatin1StringView("Null") || !QFileInfo(path).isFile())
        return false;
    return showPicture(path);
}

bool ServoPanel::showPicture(const QString &path)
{
    // Loaded into a local pixmap first, so a failure leaves both the picture and m_imagePath
    // untouched. The path is kept absolute, so it still holds when the working directory changes.
    QPixmap picture;
    if (!picture.load(path))
        return false;
    Image1->setPixmap(picture);
    m_imagePath = QFileInfo(path).absoluteFilePath();
    return true;
}

void ServoPanel::setPictureChooser(PictureChooser chooser)
{
    m_chooser = std::move(chooser);
}

void ServoPanel::MenuIimgClick()
{
    // A chooser set by the owner replaces the built-in dialog completely. The callback it gets
    // refers to this panel, so it may be called only while the panel exists.
    if (m_chooser) {
        m_chooser(this, [this](const QString &path) { pictureChosen(path); });
        return;
    }
    // While a dialog is open, choosing the entry again does not open a second one.
    if (OpenDialogchoseimg)
        return;
    const QString start = m_imagePath.isEmpty() ? QString() : QFileInfo(m_imagePath).absolutePath();
    auto *dialog = new QFileDialog(this, m_pictureTitle, start, m_pictureFilter + QStringLiteral(" (*.jpg *.png)"));
    dialog->setObjectName(QStringLiteral("OpenDialogchoseimg"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    OpenDialogchoseimg = dialog;
    connect(dialog, &QFileDialog::fileSelected, this, &ServoPanel::pictureChosen);
    // Window-modal and asynchronous: the panel keeps running while the dialog is open.
    dialog->open();
}

// Used when the next dialog is created; one already open keeps its texts. The filter name comes
// without the file patterns, which MenuIimgClick appends.
void ServoPanel::setPictureDialogTexts(const QString &title, const QString &filterName)
{
    m_pictureTitle = title;
    m_pictureFilter = filterName;
}

void ServoPanel::pictureChosen(const QString &path)
{
    if (path.isEmpty())
        return;
    // A file that does not load leaves the picture shown before.
    if (showPicture(path))
        emit imageChosen(m_imagePath);
    else
        emit imageFailed(path);
}

QSlider *ServoPanel::TrackBar1() const
{
    return m_trackBar1;
}

// A hidden button still counts in buttonsWidth, so btnstop keeps its place and the minimum width
// stays the same whether the two are shown or not.
void ServoPanel::setBusServoButtons(bool shown)
{
    btnsl->setVisible(shown);
    btnreadpwm->setVisible(shown);
}

// The entry starts disabled in buildMenu and stays so until this is called with true.
void ServoPanel::setRelativeLoadAvailable(bool available)
{
    MenuItem11->setEnabled(available);
}
