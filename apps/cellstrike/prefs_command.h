// `cellstrike prefs`: reads and edits a preferences store from the command line, for QA, support and
// the end-to-end tests. main.cpp hands over everything that follows `prefs`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// args: [--prefs PATH | --prefs=PATH] list | get KEY | set KEY INT | set-string KEY TEXT   (or --help)
// Options come before the command, so a TEXT or INT that starts with '-' is taken as it is. Without
// --prefs the player's store (engine::DefaultStorePath()) is used.
//
// Output on `out`:
//   list           one line per key, sorted by key: `KEY = VALUE`, where VALUE is
//                    an int as it is                          TotalMoney = 250
//                    a string in double quotes, with \" \\ \n \r \t and other control bytes as \xHH
//                                                             PWepStatus1 = "Unlocked"
//                    a float, always with a '.' or exponent   MasterVolume = 0.8
//   get KEY        the bare value on one line: the int, the string as stored (no quotes), the float
//   set, set-string nothing
// Diagnostics go to `err`, one line each; the store's own (a file moved aside...) go to engine::Log.
// Exit codes: 0 done; 1 the key is absent (get), or the store cannot be opened or saved; 2 a bad
// command line (unknown command or option, missing or extra operands, INT not a 32-bit integer).
// list and get never create a store that does not exist yet.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
