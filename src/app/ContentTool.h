#pragma once
// The content tool: `velorath bundle SRC OUT --platform P --version V` lints a source tree and packs
// it into the content server's layout OUT/P/V/<archive name>, plus the manifest archive OUT/P/V/V;
// `velorath lint PATH` lints a script, a folder of scripts or a source tree alone. Errors name the
// file, the row and the command; they stop a build, while warnings are printed and it goes on.

#include <iosfwd>
#include <string>
#include <vector>

int BundleCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int LintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
