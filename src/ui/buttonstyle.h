#pragma once

// The push buttons of the in-window dialogs: a light gradient, blue under the mouse
// and while pressed, ringed in blue with the keyboard focus, grey when disabled. A
// frame appends its own rules.
inline constexpr char kDialogButtonStyle[] = R"(
QPushButton {
    color: #212529; font-size: 13px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e9ecef);
    border: 1px solid #adb5bd; border-radius: 4px;
}
QPushButton:hover { background: #e7f5ff; border-color: #4dabf7; }
QPushButton:focus { border: 2px solid #1c7ed6; }
QPushButton:pressed { background: #d0ebff; }
QPushButton:disabled { color: #adb5bd; background: #f1f3f5; border-color: #dee2e6; }
)";
