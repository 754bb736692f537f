#pragma once
// The check both Linux editions make of their manual page: its OPTIONS section
// names exactly the option table's options, each with its bounds and default,
// so the page cannot drift from what the program accepts.
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "hack/OptionTable.h"

// A heading of the manual page as it reads: "\-\-delay \fImicroseconds\fP"
// gives "--delay".
inline std::string PlainHeading(std::string text)
{
    for (size_t at; (at = text.find("\\fI")) != std::string::npos;) text.erase(at, text.find("\\fP", at) + 3 - at);
    std::string plain;
    for (char c : text)
        if (c != '\\') plain += c;
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    return plain;
}

// Each ".TP" paragraph of the OPTIONS section: the options on its ".B" line,
// then its text.
inline std::map<std::string, std::string> DescribedOptions(const std::string& page)
{
    std::map<std::string, std::string> described;
    const size_t from = page.find("\n.SH OPTIONS\n");
    if (from == std::string::npos) return described;
    std::istringstream section(page.substr(from, page.find("\n.SH ", from + 1) - from));
    std::string line, current;
    bool heading = false;
    while (std::getline(section, line)) {
        if (line.rfind(".TP", 0) == 0) {
            heading = true;
        } else if (heading && line.rfind(".B ", 0) == 0) {
            heading = false;
            current = PlainHeading(line.substr(3));
            described[current] = "";
        } else if (!current.empty()) {
            described[current] += line + "\n";
        }
    }
    return described;
}

template <typename Table>
void ExpectPageDescribesExactly(const std::string& page, const Table& table)
{
    std::map<std::string, std::string> described = DescribedOptions(page);
    ASSERT_FALSE(described.empty()) << "no OPTIONS section";
    for (const TOptionInfo& entry : table) {
        SCOPED_TRACE(entry.Name);
        std::string heading = "--" + std::string(entry.Name);
        if (entry.Negation) heading += " | --" + std::string(entry.Negation);
        ASSERT_EQ(described.count(heading), 1u);
        const std::string& text = described[heading];
        if (entry.Value != TValueKind::Switch && entry.Default >= 0) {
            EXPECT_NE(text.find("from " + std::to_string(entry.Min) + " to " + std::to_string(entry.Max)),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("Default: " + std::to_string(entry.Default)), std::string::npos) << text;
        }
        if (entry.Negation) {
            EXPECT_NE(text.find(entry.Default ? "Default: on." : "Default: off."), std::string::npos) << text;
        }
        described.erase(heading);
    }
    for (const auto& extra : described) ADD_FAILURE() << "the manual page describes " << extra.first;
}
