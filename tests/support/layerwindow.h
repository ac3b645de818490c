#pragma once

#include "ui/messagelayer.h"

#include <QMainWindow>

// A shown main window with its message layer, as dialogs and toasts expect to find it.
struct LayerWindow
{
    LayerWindow()
    {
        main.resize(800, 600);
        layer = new MessageLayer(&main);
        main.show();
        main.activateWindow();
    }
    QMainWindow main;
    MessageLayer *layer = nullptr;
};
