// The README, the manual page and the shell completion describe the tool as it is: they must not
// drift from its --help.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "cli/FlashTool.h"

namespace orvanta::cli {
namespace {

// Runs the tool in process and keeps standard output alone; the exit code and the errors are
// dropped.
std::string help() {
    std::ostringstream out, err;
    ToolContext context{out, err};
    runFlashTool({"--help"}, context);
    return out.str();
}

// A file that cannot be opened gives an empty string and no error, so callers have to check that
// they found what they were looking for.
std::string sourceFile(const std::string& path) {
    std::ifstream file(std::string(ORVANTA_SOURCE_DIR) + "/" + path);
    return {std::istreambuf_iterator<char>(file), {}};
}

// "-v", "--verbose": a dash after a space or a comma, then dashes and letters.
void optionsIn(const std::string& names, std::set<std::string>& found) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A dash inside a word, as in "orvanta-flash", does not start an option. The quote is
        // allowed for the completion script, whose word list opens with one.
        if (names[i] != '-' || (i > 0 && names[i - 1] != ' ' && names[i - 1] != ',' && names[i - 1] != '\''))
            continue;
        std::size_t end = i;
        // Dashes and digits belong to the name, so "--expect-sha256" stays whole. An "=", a
        // bracket or a capital letter ends it, which leaves the argument out.
        while (end < names.size() &&
               (names[end] == '-' || std::islower(static_cast<unsigned char>(names[end])) ||
                std::isdigit(static_cast<unsigned char>(names[end])))) {
            ++end;
        }
        // A lone dash is no option. In "-v, --verbose" the first name runs from 0 to 2, the search
        // goes on at 3, and the second runs from 4 to 13.
        if (end > i + 1) found.insert(names.substr(i, end - i));
        i = end;
    }
}

// The text from "from", included, up to "to", excluded. "to" is searched for after "from", so a
// heading cannot end its own section. Without "to" the rest of the text is returned, and without
// "from" an empty string.
std::string section(const std::string& text, const std::string& from, const std::string& to) {
    const auto start = text.find(from);
    return start == std::string::npos ? std::string()
                                      : text.substr(start, text.find(to, start + from.size()) - start);
}

// The options --help lists, from the lines that begin with "  -".
std::set<std::string> helpOptions() {
    std::set<std::string> found;
    std::istringstream lines(section(help(), "Options:", "Commands:"));
    for (std::string line; std::getline(lines, line);) {
        // The search for two spaces starts at 2 to pass over the indent. It finds the gap before
        // the description, so an option mentioned there is not counted.
        if (line.rfind("  -", 0) == 0) optionsIn(line.substr(0, line.find("  ", 2)), found);
    }
    return found;
}

// The README shows the help text as it is.
TEST(Documentation, ReadmeShowsTheCurrentHelp) {
    const std::string readme = sourceFile("README.md");
    const std::string start =
        "<!-- help: the output of orvanta-flash --help, checked by the tests -->\n```\n";
    const auto from = readme.find(start);
    const auto to = readme.find("```\n<!-- end of help -->");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(readme.substr(from + start.size(), to - from - start.size()), help());
}

// The manual page lists the same options and exit codes as --help.
TEST(Documentation, ManualPageShowsTheCurrentOptions) {
    std::string manual = sourceFile("resources/man/orvanta-flash.1");
    // The page writes a hyphen as "\-". Plain dashes are put in first, so that optionsIn() can
    // read the names.
    for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.replace(at, 2, "-");
    std::set<std::string> described;
    std::istringstream lines(section(manual, ".SH OPTIONS", "\n.SH "));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".B", 0) == 0) optionsIn(line.substr(line.find(' ')), described);
    }
    const auto listed = helpOptions();
    EXPECT_EQ(described, listed);
    // Two empty sets would compare equal too. These names prove that the lists were really read,
    // with a long, a short and a digit-bearing option among them.
    EXPECT_TRUE(listed.count("--watch") == 1 && listed.count("-v") == 1 &&
                listed.count("--expect-sha256") == 1);

    auto numbers = [](const std::string& text) {
        std::set<int> found;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A digit after a letter or digit is skipped, so the 256 in "sha256" does not count as
            // an exit code.
            if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
                (i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            found.insert(std::stoi(text.substr(i, end - i)));
            i = end;
        }
        return found;
    };
    // Every free-standing number in the two sections is compared, so one in a description has to
    // appear in both.
    EXPECT_EQ(numbers(section(manual, ".SH EXIT STATUS", ".SH FILES")),
              numbers(section(help(), "Exit codes:", "\n\n")));
}

// The bash completion offers every option --help lists.
TEST(Documentation, CompletionOffersTheCurrentOptions) {
    const std::string completion = sourceFile("resources/orvanta-flash.bash-completion");
    const std::string words = section(completion, "compgen -W '", "' --");
    // This also protects the next step: a section that was found contains the opening quote, so
    // find() cannot fail there.
    ASSERT_FALSE(words.empty());
    std::set<std::string> offered;
    optionsIn(words.substr(words.find('\'')), offered);
    EXPECT_EQ(offered, helpOptions());
}

}  // namespace
}  // namespace orvanta::cli
