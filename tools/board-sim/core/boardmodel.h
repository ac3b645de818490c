#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>

#include <optional>

// The board variants the simulator can pretend to be; they differ in the words of the
// identity reply, which the host inspects for "UART" and "2216".
enum class BoardModel { Plain, Uart, M2216, Uart2216 };

std::optional<BoardModel> boardModelFromName(QStringView name);
QString boardModelName(BoardModel model);
QStringList boardModelNames();
// The model words as they appear in the identity reply.
QByteArray boardModelWords(BoardModel model);
// What the host infers from the model words: the fall sensor comes with "UART" and "2216"
// boards, the radio remote's receiver with "2216" boards.
bool hasFallSensor(BoardModel model);
bool hasRadioReceiver(BoardModel model);
