#pragma once

#include "panel/colortext.h"
#include "panel/servovalues.h"

#include "ui/languagepass.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class ColorPicker;
class NumberBox;
class QFont;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QMouseEvent;
class QSlider;
class QWheelEvent;
class ShapeWidget;

// One servo channel on the panel: its pulse on a slider and in a number box, the value
// relative to its reference, both optionally as angles, and its colour. In move mode it
// shows a handle that opens a colour editor, and can be dragged to a new place. It is
// 90 x 67; while the colour editor beside it is open it grows to take the editor in.
class TFServo final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFServo)
    Q_PROPERTY(int ServoDQ READ GetServoDQ WRITE SetServoDQ)
    Q_PROPERTY(int ServoXD READ GetServoXD WRITE SetServoXD)
    Q_PROPERTY(int ServoCK READ GetServoCK WRITE SetServoCK)
    Q_PROPERTY(int ServoAngle READ GetServoAngle WRITE SetServoAngle)
    Q_PROPERTY(bool ServoShowJD READ GetServoShowJD WRITE SetServoShowJD)
    Q_PROPERTY(TAlphaColor ServoColor READ GetServoColor WRITE SetServoColor)

public:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 67;
    // The colour text box: its designed width, and the room its frame and margins take.
    static constexpr int kColorTextWidth = 75;
    static constexpr int kColorTextPadding = 14;

    // A channel created hidden may leave its parts to be built when it is first shown:
    // most of a channel's cost at start-up, for one that is not seen.
    enum class Parts { Built, WhenShown };

    explicit TFServo(QWidget *parent = nullptr, Parts parts = Parts::Built);
    ~TFServo() override;

    // The look of the number boxes, the slider and the colour text. It is no sheet of
    // the channel's own: one on each of the 32 would re-polish them all whenever the
    // panel moves into its place; the window carries it with the panel's.
    static QString styleSheet();

    // Position P, 500..2500: a written value is clamped; D follows when P changed.
    int GetServoDQ() const { return m_values.GetServoDQ(); }
    void SetServoDQ(int value);
    // Relative value D = P - R: writing it sets P := D + R (clamped), after which D
    // is P - R again.
    int GetServoXD() const { return m_values.GetServoXD(); }
    void SetServoXD(int value);
    // Reference R, 500..2500: writing it alone leaves D as it was.
    int GetServoCK() const { return m_values.GetServoCK(); }
    void SetServoCK(int value);
    // 180, 270 or 360 degrees: the ranges of the angle boxes; the angles shown follow
    // at the next change of P or D.
    int GetServoAngle() const { return m_values.GetServoAngle(); }
    void SetServoAngle(int mode);
    // Angles shown in place of the pulse and relative boxes.
    bool GetServoShowJD() const { return m_showJD; }
    void SetServoShowJD(bool show);
    // The face colour only; the label and handle colours are the panel's to set.
    TAlphaColor GetServoColor() const { return m_color; }
    void SetServoColor(TAlphaColor color);

    // The channel number 1..32, carried by the signals; the label reads "S" + n.
    int tag() const { return m_tag; }
    void setTag(int channel);

    // Range of the slider and the pulse box; range of the relative box.
    void setPulseRange(int minimum, int maximum);
    const ServoValues &values() const { return m_values; }
    void setRelativeRange(int minimum, int maximum);
    // The channel's safety limits: P, the slider and the pulse box stop at them, and a
    // band under the slider shows them (none for the full range).
    void setLimits(int minimum, int maximum);
    // The channel's name beside "S" n, and a small mark when a trim or a speed limit is
    // set, whose tip says which (empty: no mark).
    void setSetupMarks(const QString &name, const QString &markTip);
    QString channelName() const { return m_name; }
    bool setupMarked() const;
    // Shows the angles of the current P and D now (after a change of the angle mode).
    void refreshAngles();

    // Keyboard and wheel steps of a focused channel, in microseconds.
    static constexpr int kStep = 10;
    static constexpr int kFineStep = 1;  // with Shift
    static constexpr int kPageStep = 100; // Page Up and Page Down
    // Whether the channel shows its focus mark (one of its controls has the focus).
    bool focusMarked() const { return m_focusMarked; }

    // On: the handle shows, outlined in the inverted face colour, and the face can be
    // dragged. Off: dragging ends, the colour editor and the handle hide, and the label
    // and handle take the inverted face colour.
    void setMoveMode(bool on);
    bool moveMode() const { return m_moveMode; }
    // Label text and handle outline := the face colour XOR 00FFFFFF.
    void updatePartColors();
    bool isDragging() const { return FMove; }
    // The colour editor beside the face: open after a double-click on the handle,
    // closed again by Escape or a click anywhere outside it.
    bool colorEditorOpen() const;
    void closeColorEditor();

    // The window's last caption pass, for the parts built after it (their tooltips).
    void setLanguage(const LanguagePass &pass) { m_language = pass; }

    // False while a channel created hidden has not been shown yet.
    bool hasParts() const { return pDialogs != nullptr; }
    // The controls that take the keyboard focus, in their Tab order.
    QList<QWidget *> tabControls() const;

    void setVisible(bool visible) override;

signals:
    // The slider's value changed, by the user or by the program.
    void barChanged(int channel);
    void labDoubleClicked(int channel);
    void editbarnumDoubleClicked(int channel);
    // A channel created hidden was shown and built its parts.
    void partsBuilt(int channel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void barChange(int value);
    void EditbarnumChange(double value);
    void EditnumXDChange(double value);
    void settingDblClick();
    void ColorPanel1Change(TAlphaColor color);
    void Edit1Change();
    void pDialogsMouseDown(QMouseEvent *event);
    void pDialogsMouseMove(QMouseEvent *event);
    void pDialogsMouseUp(QMouseEvent *event);

    void buildParts();
    void connectParts();
    void ensureParts();
    void showValues();
    void moveBar(int value);
    void showPartColors();
    void showHandle();
    static constexpr QRect faceRect() { return QRect(0, 0, kWidth, kHeight); }
    // A step of a focused control: the pulse moves by microseconds within the limits,
    // through the slider, so it is sent live like a drag. False for other events.
    // The slider or a number box of this channel that watched is, or the text box of.
    QWidget *steppedControl(QObject *watched) const;
    bool stepByKey(QObject *watched, const QKeyEvent *event);
    bool stepByWheel(QObject *watched, const QWheelEvent *event);
    void stepPulse(int microseconds);
    void showFocusMark(bool on);
    void setPartColors(TAlphaColor faceColor);
    void showColorText(TAlphaColor color);
    bool closesColorEditor(QObject *watched, QEvent *event) const;
    void fitColorEditor();
    void endDrag();
    void watchSteps(NumberBox *box);
    void applyLanguage(QWidget *part) const;
    static void keepInStrip(QWidget *part);
    void ensureAngleBoxes();
    void ensureHandle();
    void ensureLimitBand();
    void ensureSetupMark();
    void ensureColorEditor();
    QFont setupMarkFont() const;
    int setupMarkWidth() const;

    ServoValues m_values;
    int m_tag = 0;
    bool m_moveMode = false;
    bool m_showing = false; // the boxes are being set from m_values
    bool m_focusMarked = false;
    bool m_showJD = false;
    TAlphaColor m_color = 0xFFFFFFFF; // the face
    // What the parts show, kept also while they are not built.
    TAlphaColor m_partColor = 0xFFFFFFFF; // the label takes its inverse
    QColor m_handleStroke; // the move handle's outline
    struct LimitBand
    {
        QRect geometry;
        bool shown = false;
    };
    std::optional<LimitBand> m_band;
    // The slider while it is not built: Qt's defaults until the values are shown.
    int m_barMinimum = 0;
    int m_barMaximum = 99;
    int m_barValue = 0;
    bool m_barWatched = false; // its changes reach barChange, as once connected
    int m_wheelRest = 0; // part of a wheel notch not yet stepped

    bool FMove = false;
    QPointF FDownPos;
    QPointF m_dragOffset;
    QPoint m_dragOrigin;

    QWidget *pDialogs = nullptr;
    QLabel *lab = nullptr;
    ShapeWidget *setting = nullptr;
    NumberBox *Editbarnum = nullptr;
    NumberBox *Editbarnum_JD = nullptr;
    NumberBox *EditnumXD = nullptr;
    NumberBox *EditnumXD_JD = nullptr;
    // R is never shown: it lives in m_values, with no box of its own.
    QSlider *bar = nullptr;
    QWidget *m_limitBand = nullptr;
    QLabel *m_setupMark = nullptr;
    QString m_name;
    QString m_markTip;
    std::optional<LanguagePass> m_language;
    ShapeWidget *colorlayout = nullptr;
    ColorPicker *ColorPanel1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    // Lies on the parent while a drag is in progress, so it can leave the widget's bounds.
    QPointer<ShapeWidget> vDrag;
};
