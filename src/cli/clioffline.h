#pragma once

class CliOutput;
class CliText;
class Settings;
struct CliOptions;

// The commands that need no board: the serial ports present, and the list files
// converted and checked.
namespace CliOffline {
int ports(CliOutput &out, const CliText &text);
int convert(const CliOptions &options, const Settings &settings, CliOutput &out, const CliText &text);
int check(const CliOptions &options, Settings &settings, CliOutput &out, const CliText &text);
} // namespace CliOffline
