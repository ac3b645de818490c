#pragma once

#include "link/donotsend.h"
#include "link/protocol.h"
#include "panel/livesend.h"
#include "ui/languagepass.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QFileDialog;
class QGraphicsOpacityEffect;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class ShapeWidget;
class TFServo;

// The servo panel: the channel widgets on a scrollable surface over an optional
// background picture, live sending of every change, the master slider, the built-in
// layouts and the move mode in which channels are dragged, coloured and shown or
// hidden. Its state travels as the panel state string.
class ServoPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServoPanel)

public:
    static constexpr int kChannels = Protocol::kChannels;

    // Shows the picture chooser; calls done with the picked file's path, not at all
    // when the user cancels.
    using PictureChooser = std::function<void(QWidget *parent, std::function<void(const QString &path)> done)>;

    // donotsend holds live sending back during bulk updates; the panel reads it, holds
    // it while it applies a state, and must not outlive it.
    explicit ServoPanel(DonotSend &donotsend, QWidget *parent = nullptr);
    ~ServoPanel() override;

    // The panel's and its channels' look, for the window's style sheet: sheets of their
    // own would re-polish all channels each time the panel moves into its place.
    static QString styleSheet();

    // Creates the channels "Servo1".."Servo<count>" (at most 32) with pulse range
    // min..max; once only. Those hidden at start build their parts when first shown.
    void CreateServos(int count, int min, int max, const QList<int> &hiddenAtStart = {});
    // Channel 1..32, or null.
    TFServo *servo(int channel) const;
    // "Servo" or "servo" and the number, in any letter case; null when there is none.
    TFServo *findServo(QStringView name) const;

    bool channelShown(int channel) const;
    void setChannelShown(int channel, bool shown);

    // Applies a panel state string: visibility, place, and with a relative value also
    // P and R (setxd) or P alone. Never sends.
    void XMLtoServoXY(bool setxd, const QString &temp);
    // The panel state string of all channels.
    QString ServoXYtoString() const;

    // The recorded references that relative lines are converted against; index 1..32.
    std::array<int, kChannels + 1> &Servocankao() { return m_servocankao; }
    const std::array<int, kChannels + 1> &Servocankao() const { return m_servocankao; }

    // Move mode: toggled by a double-click on the empty panel or the menu's Move entry.
    bool isMoveMode() const { return ServoEnableMove; }
    void ServopanelDblClick();

    // Start-up: show angles of the given mode on every channel, or pulse values.
    void setAngleDisplay(int mode, bool show);
    // The time box whose text ends a master-slider frame; "1000" until set.
    void setTimeTextSource(std::function<QString()> source);
    // Several channels that took new values at once go out together at the next live
    // tick, throttled like a slider.
    void sendPose(const QList<int> &channels) { m_live.PoseChang(channels); }
    // A live send is due: a change or a master-slider frame waits for its tick.
    bool liveSendPending() const { return m_live.isArmed() || (m_movesPending && m_movesPending()); }
    // The emergency stop: a master-slider frame due is dropped.
    void dropFrame() { m_live.dropFrame(); }
    // Tells whether moves handed on are still waiting for their tick on the link.
    void setMovesPending(std::function<bool()> pending) { m_movesPending = std::move(pending); }

    // Start-up: loads a saved background picture; false, silently, when there is
    // nothing to load ("Null", a missing or unreadable file).
    bool loadBackground(const QString &path);
    QString backgroundPath() const { return m_imagePath; }
    // The menu's background picture entry: asks for a picture and shows it.
    void MenuIimgClick();
    // Replaces the file dialog, e.g. for tests.
    void setPictureChooser(PictureChooser chooser);
    // The picture dialog's title and the name of its filter, in the current language.
    void setPictureDialogTexts(const QString &title, const QString &filterName);

    // The master slider, for the window's tool bar.
    QSlider *TrackBar1() const;
    // Unlock and Read exist on bus-servo boards only.
    void setBusServoButtons(bool shown);
    void setRelativeLoadAvailable(bool available);
    QMenu *panelMenu() const { return MenuPanel; }
    // Sizes the buttons at the top right to their captions (after a language change)
    // and keeps the panel wide enough to hold them beside the channels' top row.
    void fitButtons();
    // The window's last caption pass, for the parts built after it.
    void setLanguage(const LanguagePass &pass) { m_language = pass; }

signals:
    // A command for the board, CR LF included.
    void sendRequested(const QString &text);
    // A channel the user moved: a live move for the board.
    void moveRequested(int channel, int pulse);
    // Channels shown together (a pose from the timeline): one live move for the board.
    void poseRequested(const QList<std::pair<int, int>> &pulses);
    // Move mode was left; the panel state string to keep.
    void layoutSaved(const QString &panelState);
    // A picked background picture was loaded and shows; its full path.
    void imageChosen(const QString &path);
    void imageFailed(const QString &path);
    void labDoubleClicked(int channel);
    void editbarnumDoubleClicked(int channel);
    void btnslClicked();
    void btnreadpwmClicked();
    void btnstopClicked();
    void MenuItem11Clicked();
    void MenuReadCKClicked();
    void MenuItem8Clicked();
    void MenuItem9Clicked();
    // The safety limits of the channel the panel's menu was opened on.
    void limitsRequested(int channel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildButtons();
    void ensureVisibilityBoxes();
    void buildMenu();
    void placeAnchored();
    int buttonsWidth() const; // the three buttons and the gaps between them
    void popupMenu(const QPoint &pos);

    void ServoChang(int channel);
    void placeInTabOrder(int channel);
    void TrackBar1Tracking(int value);
    void Menu2_MoveClick();
    void Menu2_ResetClick();
    void Menu2_HexapodClick();
    void Menu2_17dofClick();
    void Menu2_armClick();
    void applyLayout(const QString &layout);
    void CheckBoxS1Change(QCheckBox *box);
    void CheckBox1_8Change();
    void CheckBox9_16Change();
    void CheckBox17_24Change();
    void CheckBox25_32Change();
    void setGroupShown(int first, bool shown);
    void showBoxState(int channel);
    void setMoveMode(bool on);
    void pictureChosen(const QString &path);
    bool showPicture(const QString &path);
    void updateExtent();

    DonotSend &donotsend;
    bool ServoEnableMove = false;
    bool m_holdExtent = false; // a bulk update places many channels; measured once after
    LiveSend m_live;
    std::function<bool()> m_movesPending;
    std::array<int, kChannels + 1> m_servocankao{};
    std::array<TFServo *, kChannels + 1> m_servos{};
    QString m_imagePath;
    std::optional<LanguagePass> m_language;
    PictureChooser m_chooser;
    QString m_pictureTitle = QStringLiteral("选择图片");
    QString m_pictureFilter = QStringLiteral("图片");

    QScrollArea *Servopanel = nullptr;
    QWidget *m_surface = nullptr;
    QLabel *Image1 = nullptr;
    QGraphicsOpacityEffect *m_imageOpacity = nullptr;
    ShapeWidget *pangvisibleset = nullptr;
    QCheckBox *CheckBox1_8 = nullptr;
    QCheckBox *CheckBox9_16 = nullptr;
    QCheckBox *CheckBox17_24 = nullptr;
    QCheckBox *CheckBox25_32 = nullptr;
    std::array<QCheckBox *, kChannels + 1> m_channelBoxes{};
    QPushButton *btnsl = nullptr;
    QPushButton *btnreadpwm = nullptr;
    QPushButton *btnstop = nullptr;
    // Lives in the window's tool bar once placed there; deleted here only if never placed.
    QPointer<QSlider> m_trackBar1;
    QPointer<QFileDialog> OpenDialogchoseimg;
    QAction *MenuLimits = nullptr;
    QAction *m_limitsSeparator = nullptr;
    int m_menuChannel = 0; // the channel under the mouse when the menu opened, or 0

    QMenu *MenuPanel = nullptr;
    QAction *MenuItem11 = nullptr;
    QAction *MenuReadCK = nullptr;
    QAction *MenuItem8 = nullptr;
    QAction *MenuItem9 = nullptr;
    QAction *Menu2_Move = nullptr;
    QAction *Menu2_Reset = nullptr;
    QAction *Menu2_Hexapod = nullptr;
    QAction *Menu2_17dof = nullptr;
    QAction *Menu2_arm = nullptr;
    QAction *MenuIimg = nullptr;
};
