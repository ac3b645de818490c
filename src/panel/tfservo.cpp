#include "tfservo.h"

#include "panel/colorpicker.h"
#include "panel/numberbox.h"
#include "ui/shapewidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScopedValueRollback>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Scoped to the channel, so that the panel's sheet can carry it.
const char *kStyleSheet = R"(
TFServo NumberBox {
    background: rgba(255, 255, 255, 235); color: #212529;
    border: 1px solid rgba(0, 0, 0, 55); border-radius: 3px;
    padding: 0px; font-size: 12px;
    selection-background-color: #4dabf7; selection-color: white;
}
TFServo NumberBox:focus { background: white; border-color: #1c7ed6; }
TFServo NumberBox[readOnly="true"] { background: rgba(233, 236, 239, 235); color: #495057; }
TFServo QSlider#bar::groove:horizontal {
    height: 4px; border-radius: 2px;
    background: rgba(255, 255, 255, 170); border: 1px solid rgba(0, 0, 0, 45);
}
TFServo QSlider#bar::sub-page:horizontal {
    height: 4px; border-radius: 2px;
    background: rgba(0, 0, 0, 95); border: 1px solid rgba(0, 0, 0, 45);
}
TFServo QSlider#bar::handle:horizontal {
    width: 10px; margin: -4px 0; border-radius: 6px;
    background: white; border: 1px solid rgba(0, 0, 0, 120);
}
TFServo QSlider#bar::handle:horizontal:hover { background: #e7f5ff; border-color: #1c7ed6; }
TFServo QLineEdit#Edit1 {
    background: white; color: #212529;
    border: 1px solid #adb5bd; border-radius: 3px; padding: 0px 3px; font-size: 12px;
}
TFServo QLineEdit#Edit1:focus { border-color: #1c7ed6; }
TFServo QLabel#setupmark { color: #f08c00; }
)";


NumberBox *makeBox(const char *name, QWidget *parent, QRect geometry)
{
    auto *box = new NumberBox(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setGeometry(geometry);
    return box;
}

void showBox(NumberBox *box, const NumberValue &value)
{
    // The box keeps the range as given: the same one again would only cost a rounding
    // of both ends, and most changes leave the ranges as they were.
    if (box->minimum() != value.minimum() || box->maximum() != value.maximum())
        box->setRange(value.minimum(), value.maximum());
    box->setValue(value.value());
}

// The ring round a channel whose control has the keyboard focus.
const QColor kFocusMark(0x1C, 0x7E, 0xD6);
constexpr qreal kFocusMarkWidth = 2;
constexpr qreal kCornerRadius = 8;
// The top strip: the label, the handle and the setup mark.
constexpr int kStripHeight = 17;
constexpr QRect kBarGeometry(3, 51, 84, 12);
} // namespace

TFServo::TFServo(QWidget *parent, Parts parts)
    : QWidget(parent)
{
    resize(kWidth, kHeight);
    if (parts == Parts::Built)
        buildParts();

    setTag(0);
    setPartColors(GetServoColor());
    showValues();

    if (pDialogs)
        connectParts();
    m_barWatched = true;
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { showFocusMark(now && isAncestorOf(now)); });
}

void TFServo::buildParts()
{
    pDialogs = new QWidget(this);
    pDialogs->setObjectName(QStringLiteral("pDialogs"));
    pDialogs->setGeometry(faceRect());
    // The face (its colour and the focus mark) is painted under pDialogs, and the parts
    // of the top strip lie on it directly: two widgets fewer in each channel to build
    // and to style.
    pDialogs->installEventFilter(this);

    lab = new QLabel(pDialogs);
    lab->setObjectName(QStringLiteral("lab"));
    QFont labFont = lab->font();
    labFont.setPixelSize(12);
    labFont.setBold(true);
    lab->setFont(labFont);
    lab->installEventFilter(this);

    // Ranges and first values come from m_values. The parts hidden at start (the angle
    // boxes, the handle, the limit band, the setup mark, the colour editor and the drag
    // outline) are built when first shown: each would cost the window's style pass and
    // its start-up for 32 channels.
    Editbarnum = makeBox("Editbarnum", pDialogs, QRect(2, 19, 42, 22));
    EditnumXD = makeBox("EditnumXD", pDialogs, QRect(46, 19, 42, 22));

    bar = new QSlider(Qt::Horizontal, pDialogs);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setGeometry(kBarGeometry);
    bar->setPageStep(100);
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->installEventFilter(this);
}

void TFServo::connectParts()
{
    for (NumberBox *box : {Editbarnum, EditnumXD})
        watchSteps(box);
    connect(bar, &QSlider::valueChanged, this, &TFServo::barChange);
    connect(Editbarnum, &NumberBox::valueChanged, this, &TFServo::EditbarnumChange);
    connect(EditnumXD, &NumberBox::valueChanged, this, &TFServo::EditnumXDChange);
    connect(Editbarnum, &NumberBox::doubleClicked, this, [this] { emit editbarnumDoubleClicked(m_tag); });
}

void TFServo::setVisible(bool visible)
{
    if (visible)
        ensureParts();
    QWidget::setVisible(visible);
}

// A channel created hidden builds its parts when first shown, as they would stand had
// they been there all along.
void TFServo::ensureParts()
{
    if (pDialogs)
        return;
    buildParts();
    setTag(m_tag);
    showPartColors();
    showValues();
    connectParts();
    if (m_band) {
        ensureLimitBand();
        m_limitBand->setGeometry(m_band->geometry);
        m_limitBand->setVisible(m_band->shown);
    }
    if (m_showJD)
        SetServoShowJD(true);
    if (m_moveMode)
        showHandle();
    applyLanguage(pDialogs);
    emit partsBuilt(m_tag);
}

QList<QWidget *> TFServo::tabControls() const
{
    QList<QWidget *> controls;
    for (QWidget *w : std::initializer_list<QWidget *>{Editbarnum, Editbarnum_JD, EditnumXD, EditnumXD_JD, bar, Edit1})
        if (w)
            controls.append(w);
    return controls;
}

// The wheel and the arrow keys step a focused channel; a number box's own text box
// sees the keys and the wheel first.
void TFServo::watchSteps(NumberBox *box)
{
    box->installEventFilter(this);
    box->findChild<QLineEdit *>()->installEventFilter(this);
}

void TFServo::applyLanguage(QWidget *part) const
{
    if (m_language)
        m_language->applyToControls(part);
}

void TFServo::ensureAngleBoxes()
{
    if (Editbarnum_JD)
        return;
    Editbarnum_JD = makeBox("Editbarnum_JD", pDialogs, QRect(2, 19, 42, 22));
    EditnumXD_JD = makeBox("EditnumXD_JD", pDialogs, QRect(46, 19, 42, 22));
    // The angles are shown, not typed: the pulse and the relative value set them.
    for (NumberBox *box : {Editbarnum_JD, EditnumXD_JD}) {
        box->hide();
        box->setReadOnly(true);
        watchSteps(box);
        applyLanguage(box);
    }
    // Each in the Tab order right after the box it stands in for.
    QWidget::setTabOrder(Editbarnum, Editbarnum_JD);
    QWidget::setTabOrder(EditnumXD, EditnumXD_JD);
    const QScopedValueRollback showing(m_showing, true);
    showBox(Editbarnum_JD, m_values.Editbarnum_JD());
    showBox(EditnumXD_JD, m_values.EditnumXD_JD());
}

void TFServo::ensureHandle()
{
    if (setting)
        return;
    setting = new ShapeWidget(ShapeWidget::Shape::Ellipse, pDialogs);
    setting->setObjectName(QStringLiteral("setting"));
    setting->setGeometry(3, 3, 12, 12);
    setting->setCursor(Qt::PointingHandCursor);
    setting->installEventFilter(this);
    setting->hide();
    // Over the label, under the setup mark, as they are made.
    if (m_setupMark)
        setting->stackUnder(m_setupMark);
    applyLanguage(setting);
}

void TFServo::ensureLimitBand()
{
    if (m_limitBand)
        return;
    m_limitBand = new QWidget(pDialogs);
    m_limitBand->setObjectName(QStringLiteral("limitband"));
    m_limitBand->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_limitBand->setAutoFillBackground(true);
    QPalette band = m_limitBand->palette();
    band.setColor(QPalette::Window, QColor(0xF0, 0x3E, 0x3E));
    m_limitBand->setPalette(band);
    m_limitBand->hide();
    applyLanguage(m_limitBand);
}

QFont TFServo::setupMarkFont() const
{
    QFont markFont = pDialogs->font();
    markFont.setPixelSize(9);
    return markFont;
}

// The mark's width, also while it is not built: the label's name keeps clear of it.
int TFServo::setupMarkWidth() const
{
    if (m_setupMark)
        return m_setupMark->width();
    // Measured as the mark measures itself, once for each font (kept by its key: no
    // font object may outlive the application).
    static QString measuredFont;
    static int measuredWidth = -1;
    const QFont markFont = setupMarkFont();
    if (measuredWidth < 0 || markFont.key() != measuredFont) {
        QLabel probe(QStringLiteral("\u25CF"));
        probe.setFont(markFont);
        probe.adjustSize();
        measuredFont = markFont.key();
        measuredWidth = probe.width();
    }
    return measuredWidth;
}

void TFServo::ensureSetupMark()
{
    if (m_setupMark)
        return;
    // A small dot at the label's right: this channel carries a trim or a speed limit.
    m_setupMark = new QLabel(QStringLiteral("\u25CF"), pDialogs);
    m_setupMark->setObjectName(QStringLiteral("setupmark"));
    m_setupMark->setFont(setupMarkFont());
    m_setupMark->adjustSize();
    m_setupMark->move(kWidth - m_setupMark->width() - 2, (kStripHeight - m_setupMark->height()) / 2);
    keepInStrip(m_setupMark);
    m_setupMark->hide();
    applyLanguage(m_setupMark);
}

void TFServo::ensureColorEditor()
{
    if (colorlayout)
        return;
    colorlayout = new ShapeWidget(ShapeWidget::Shape::RoundedRect, this);
    colorlayout->setObjectName(QStringLiteral("colorlayout"));
    colorlayout->setGeometry(89, 0, 171, 71);
    colorlayout->setCornerRadius(4);
    colorlayout->setFill(QColor(0xF8, 0xF9, 0xFA));
    colorlayout->setStroke(QColor(0xAD, 0xB5, 0xBD));
    colorlayout->installEventFilter(this);
    colorlayout->hide();

    ColorPanel1 = new ColorPicker(colorlayout);
    ColorPanel1->setObjectName(QStringLiteral("ColorPanel1"));
    ColorPanel1->setGeometry(2, 0, 89, 69);

    Edit1 = new QLineEdit(colorlayout);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(94, 1, kColorTextWidth, 22);
    // In the Tab order after the channel's own controls.
    QWidget::setTabOrder(bar, Edit1);
    applyLanguage(colorlayout);

    connect(ColorPanel1, &ColorPicker::colorChanged, this, &TFServo::ColorPanel1Change);
    connect(Edit1, &QLineEdit::editingFinished, this, &TFServo::Edit1Change);
}

QString TFServo::styleSheet()
{
    return QString::fromLatin1(kStyleSheet);
}

TFServo::~TFServo()
{
    // A drag in progress has lent the outline to the parent.
    if (vDrag && vDrag->parent() != this)
        delete vDrag;
}

void TFServo::SetServoDQ(int value)
{
    m_values.SetServoDQ(value);
    showValues();
}

void TFServo::SetServoXD(int value)
{
    m_values.SetServoXD(value);
    showValues();
}

void TFServo::SetServoCK(int value)
{
    m_values.SetServoCK(value);
    showValues();
}

void TFServo::SetServoAngle(int mode)
{
    m_values.SetServoAngle(mode);
    showValues();
}

void TFServo::SetServoShowJD(bool show)
{
    m_showJD = show;
    if (!pDialogs)
        return;
    if (show)
        ensureAngleBoxes();
    if (Editbarnum_JD) {
        Editbarnum_JD->setVisible(show);
        EditnumXD_JD->setVisible(show);
    }
    Editbarnum->setVisible(!show);
    EditnumXD->setVisible(!show);
}

void TFServo::SetServoColor(TAlphaColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update(faceRect());
}

void TFServo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ShapeWidget::paint(painter, faceRect(), ShapeWidget::Shape::RoundedRect, QColor::fromRgba(m_color),
                       m_focusMarked ? kFocusMark : QColor(), Qt::SolidLine, kFocusMarkWidth, kCornerRadius);
}

// The parts of the top strip show only within it, also when a font makes one taller.
void TFServo::keepInStrip(QWidget *part)
{
    const QRect strip(-part->x(), -part->y(), kWidth, kStripHeight);
    if (strip.contains(part->rect()))
        part->clearMask();
    else
        part->setMask(strip.intersected(part->rect()));
}

void TFServo::setTag(int channel)
{
    m_tag = channel;
    if (pDialogs) {
        for (QObject *part : {static_cast<QObject *>(bar), static_cast<QObject *>(Editbarnum),
                              static_cast<QObject *>(lab)})
            part->setProperty("Tag", channel);
    }
    setSetupMarks(m_name, m_markTip);
}

void TFServo::setSetupMarks(const QString &name, const QString &markTip)
{
    m_name = name;
    m_markTip = markTip;
    if (!pDialogs)
        return;
    const QString number = QStringLiteral("S%1").arg(m_tag);
    const QString full = name.isEmpty() ? number : number + u' ' + name;
    // The name gives way before the channel number: the label keeps to the face.
    const int room = kWidth - 2 * (setupMarkWidth() + 2);
    lab->setText(lab->fontMetrics().elidedText(full, Qt::ElideRight, room));
    lab->setToolTip(name.isEmpty() ? QString() : full);
    lab->adjustSize();
    lab->move((kWidth - lab->width()) / 2, (kStripHeight - lab->height()) / 2);
    keepInStrip(lab);
    if (!markTip.isEmpty())
        ensureSetupMark();
    if (m_setupMark) {
        m_setupMark->setToolTip(markTip);
        m_setupMark->setVisible(!markTip.isEmpty());
    }
}

bool TFServo::setupMarked() const
{
    return m_setupMark && !m_setupMark->isHidden();
}

void TFServo::setPulseRange(int minimum, int maximum)
{
    m_values.setPulseRange(minimum, maximum);
    showValues();
}

void TFServo::setRelativeRange(int minimum, int maximum)
{
    m_values.setRelativeRange(minimum, maximum);
    showValues();
}

void TFServo::setLimits(int minimum, int maximum)
{
    m_values.setLimits(minimum, maximum);
    showValues();
    const QRect track = kBarGeometry;
    const double from = m_values.bar().minimum();
    const double span = m_values.bar().maximum() - from;
    const auto at = [&](int pulse) { return track.left() + int((pulse - from) * track.width() / span); };
    const bool limited = minimum > from || maximum < from + span;
    if (!limited && !m_band)
        return;
    m_band = LimitBand{QRect(at(minimum), track.bottom() + 1, std::max(2, at(maximum) - at(minimum)), 3), limited};
    if (!pDialogs)
        return;
    ensureLimitBand();
    m_limitBand->setGeometry(m_band->geometry);
    m_limitBand->setVisible(limited);
}

void TFServo::refreshAngles()
{
    m_values.refreshAngles();
    showValues();
}

void TFServo::setMoveMode(bool on)
{
    m_moveMode = on;
    if (on) {
        m_handleStroke = QColor::fromRgba(ColorText::inverted(GetServoColor()));
        showHandle();
        return;
    }
    endDrag();
    closeColorEditor();
    if (setting)
        setting->hide();
    if (pDialogs)
        pDialogs->unsetCursor();
    updatePartColors();
}

void TFServo::showHandle()
{
    if (!pDialogs)
        return;
    ensureHandle();
    setting->setStroke(m_handleStroke);
    setting->show();
    pDialogs->setCursor(Qt::SizeAllCursor);
}

void TFServo::updatePartColors()
{
    setPartColors(GetServoColor());
}

void TFServo::setPartColors(TAlphaColor faceColor)
{
    m_partColor = faceColor;
    m_handleStroke = QColor::fromRgba(ColorText::inverted(faceColor));
    showPartColors();
}

void TFServo::showPartColors()
{
    if (!lab)
        return;
    QPalette palette = lab->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(ColorText::inverted(m_partColor)));
    lab->setPalette(palette);
    if (setting)
        setting->setStroke(m_handleStroke);
}

bool TFServo::eventFilter(QObject *watched, QEvent *event)
{
    if (colorEditorOpen() && closesColorEditor(watched, event)) {
        closeColorEditor();
        // Escape ends here; the click goes on to what it was meant for.
        return event->type() == QEvent::KeyPress;
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && stepByKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    if (type == QEvent::Wheel && stepByWheel(watched, static_cast<QWheelEvent *>(event)))
        return true;
    // A wheel turned to scroll the panel must not move a servo on its way; the slider
    // takes the wheel only once it has the focus.
    if (watched == bar && type == QEvent::Wheel && !bar->hasFocus()) {
        event->ignore();
        return true;
    }
    if (watched == lab && type == QEvent::MouseButtonDblClick) {
        emit labDoubleClicked(m_tag);
        return true;
    }
    if (watched == setting) {
        // The handle takes its own clicks, so pressing it never starts a drag.
        if (type == QEvent::MouseButtonDblClick) {
            settingDblClick();
            return true;
        }
        return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
    }
    if (watched == pDialogs || watched == colorlayout) {
        const bool drag = watched == pDialogs && m_moveMode;
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (drag)
                pDialogsMouseDown(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseMove:
            if (drag)
                pDialogsMouseMove(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseButtonRelease:
            if (drag)
                pDialogsMouseUp(static_cast<QMouseEvent *>(event));
            break;
        default:
            return QWidget::eventFilter(watched, event);
        }
        // A click on a channel belongs to the channel, not to the panel below it (where a
        // double-click toggles move mode). Wheel events still reach the panel.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *TFServo::steppedControl(QObject *watched) const
{
    if (watched == bar)
        return bar;
    auto *box = qobject_cast<NumberBox *>(watched);
    if (!box && watched->parent())
        box = qobject_cast<NumberBox *>(watched->parent());
    // While the colour editor is open every event of the program passes here.
    return box && isAncestorOf(box) ? box : nullptr;
}

bool TFServo::stepByKey(QObject *watched, const QKeyEvent *event)
{
    QWidget *control = steppedControl(watched);
    if (!control || !control->hasFocus())
        return false;
    const int step = event->modifiers() & Qt::ShiftModifier ? kFineStep : kStep;
    // Left and Right move the cursor in a number box.
    const bool slider = control == bar;
    int microseconds = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        microseconds = step;
        break;
    case Qt::Key_Down:
        microseconds = -step;
        break;
    case Qt::Key_Right:
        microseconds = slider ? step : 0;
        break;
    case Qt::Key_Left:
        microseconds = slider ? -step : 0;
        break;
    case Qt::Key_PageUp:
        microseconds = kPageStep;
        break;
    case Qt::Key_PageDown:
        microseconds = -kPageStep;
        break;
    default:
        break;
    }
    if (microseconds == 0)
        return false;
    // A value typed and not yet committed counts first, as the box's own steps do.
    if (auto *box = qobject_cast<NumberBox *>(control))
        box->interpretText();
    stepPulse(microseconds);
    return true;
}

bool TFServo::stepByWheel(QObject *watched, const QWheelEvent *event)
{
    QWidget *control = steppedControl(watched);
    if (!control || !control->hasFocus())
        return false;
    const QPoint delta = event->inverted() ? -event->angleDelta() : event->angleDelta();
    // Fine wheels send parts of a notch; they add up to whole steps.
    m_wheelRest += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRest -= notches * QWheelEvent::DefaultDeltasPerStep;
    stepPulse(notches * (event->modifiers() & Qt::ShiftModifier ? kFineStep : kStep));
    return true;
}

void TFServo::stepPulse(int microseconds)
{
    const NumberValue &pulse = m_values.Editbarnum();
    const int target = int(std::clamp(double(GetServoDQ()) + microseconds, pulse.minimum(), pulse.maximum()));
    // Through the slider, as a drag: the change goes out on the live-send path.
    if (target != GetServoDQ())
        bar->setValue(target);
}

void TFServo::showFocusMark(bool on)
{
    if (on == m_focusMarked)
        return;
    m_focusMarked = on;
    update(faceRect());
}

void TFServo::barChange(int value)
{
    // The values first and the news next, so a live move is on its way to the link
    // before the boxes are redrawn.
    const bool show = !m_showing;
    if (show)
        m_values.barChange(value);
    emit barChanged(m_tag);
    if (show)
        showValues();
}

void TFServo::EditbarnumChange(double value)
{
    if (m_showing)
        return;
    m_values.EditbarnumChange(value);
    showValues();
}

void TFServo::EditnumXDChange(double value)
{
    if (m_showing)
        return;
    m_values.EditnumXDChange(value);
    showValues();
}

void TFServo::settingDblClick()
{
    if (colorEditorOpen()) {
        closeColorEditor();
        return;
    }
    ensureColorEditor();
    colorlayout->show();
    ColorPanel1->setColor(GetServoColor());
    showColorText(GetServoColor());
    raise();
    // Escape or a click anywhere else closes the editor, as with any popup.
    qApp->installEventFilter(this);
}

void TFServo::closeColorEditor()
{
    qApp->removeEventFilter(this);
    if (!colorlayout || colorlayout->isHidden())
        return;
    colorlayout->hide();
    fitColorEditor();
}

bool TFServo::colorEditorOpen() const
{
    return colorlayout && !colorlayout->isHidden();
}

bool TFServo::closesColorEditor(QObject *watched, QEvent *event) const
{
    if (event->type() == QEvent::KeyPress)
        return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    const auto *w = static_cast<QWidget *>(watched);
    // The handle toggles the editor itself.
    return w != colorlayout && !colorlayout->isAncestorOf(w) && w != setting;
}

void TFServo::ColorPanel1Change(TAlphaColor color)
{
    SetServoColor(color);
    showColorText(color);
    setPartColors(color);
}

void TFServo::Edit1Change()
{
    const std::optional<TAlphaColor> color = ColorText::fromText(Edit1->text());
    if (!color)
        return;
    ColorPanel1->setColor(*color);
    // Also when the colour was already this one, so the box shows the usual spelling.
    showColorText(*color);
}

void TFServo::showColorText(TAlphaColor color)
{
    const QString text = ColorText::toText(color);
    Edit1->setText(text);
    // The box grows with its text, so "#" and all eight digits always show.
    const int width =
        std::max(kColorTextWidth, Edit1->fontMetrics().horizontalAdvance(text) + kColorTextPadding);
    Edit1->resize(width, Edit1->height());
    colorlayout->resize(Edit1->geometry().right() + 3, colorlayout->height());
    Edit1->setCursorPosition(0);
    fitColorEditor();
}

void TFServo::pDialogsMouseDown(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QWidget *host = parentWidget() ? parentWidget() : this;
    if (!vDrag) {
        vDrag = ShapeWidget::dragOutline(this);
        applyLanguage(vDrag);
    }
    if (vDrag->parentWidget() != host)
        vDrag->setParent(host);
    FMove = true;
    FDownPos = event->position();
    m_dragOffset = QPointF();
    m_dragOrigin = pDialogs->mapTo(host, QPoint(0, 0));
    vDrag->setGeometry(QRect(m_dragOrigin, pDialogs->size()));
    vDrag->show();
    vDrag->raise();
}

void TFServo::pDialogsMouseMove(QMouseEvent *event)
{
    if (!FMove || !(event->buttons() & Qt::LeftButton))
        return;
    // pDialogs stays put while dragging, so its coordinates measure the displacement
    // directly; the parent's differ from them only by a shift.
    m_dragOffset += event->position() - FDownPos;
    FDownPos = event->position();
    vDrag->move(m_dragOrigin + m_dragOffset.toPoint());
}

void TFServo::pDialogsMouseUp(QMouseEvent *event)
{
    // Only the release that ends a left-button drag moves the widget: any other would
    // apply an offset left over from an earlier drag.
    if (!FMove || event->button() != Qt::LeftButton)
        return;
    const QPoint offset = vDrag->pos() - m_dragOrigin;
    endDrag();
    move(pos() + offset);
}

void TFServo::endDrag()
{
    FMove = false;
    if (!vDrag)
        return;
    vDrag->hide();
    if (vDrag->parent() != this)
        vDrag->setParent(this);
}

void TFServo::showValues()
{
    const QScopedValueRollback showing(m_showing, true);
    if (pDialogs) {
        showBox(Editbarnum, m_values.Editbarnum());
        if (Editbarnum_JD)
            showBox(Editbarnum_JD, m_values.Editbarnum_JD());
        showBox(EditnumXD, m_values.EditnumXD());
        if (EditnumXD_JD)
            showBox(EditnumXD_JD, m_values.EditnumXD_JD());
    }
    // The slider last: its change signal leaves with every box already up to date.
    const NumberValue &slider = m_values.bar();
    const int minimum = NumberValue::roundToInt(slider.minimum());
    const int maximum = NumberValue::roundToInt(slider.maximum());
    if (bar) {
        bar->setRange(minimum, maximum);
        bar->setValue(slider.rounded());
        return;
    }
    // Not built: the slider's own rules, so its change is told just the same.
    m_barMinimum = minimum;
    m_barMaximum = std::max(minimum, maximum);
    moveBar(m_barValue);
    moveBar(slider.rounded());
}

void TFServo::moveBar(int value)
{
    const int bounded = std::max(m_barMinimum, std::min(m_barMaximum, value));
    if (bounded == m_barValue)
        return;
    m_barValue = bounded;
    if (m_barWatched)
        barChange(bounded);
}

// Child widgets are clipped to their parent, so the editor beside the face only shows
// while the widget is wide enough to hold it; the mask keeps the corner below the face
// free for clicks on whatever lies there.
void TFServo::fitColorEditor()
{
    if (!colorlayout || colorlayout->isHidden()) {
        resize(faceRect().size());
        clearMask();
        return;
    }
    const QRect face = pDialogs->geometry();
    const QRect editor = colorlayout->geometry();
    resize(face.united(editor).size());
    setMask(QRegion(face).united(editor));
}
