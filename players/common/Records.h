#pragma once
// The structured replies of the words beyond the scripts' own (docs/players.md,
// "Structured replies"): one record a line, its fields separated by a tab, the first
// field naming the record. Within a value a backslash, a tab, a line feed and a carriage
// return are written as \\, \t, \n and \r, so that no value can shift a field or a line
// and every value arrives as it was, "%@" included.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qvplayer {

std::string escapeValue(std::string_view value);
// Undoes escapeValue; a backslash before any other character stands for that character.
std::string unescapeValue(std::string_view text);

// Appends one record: its name, then the values escaped, separated by tabs; records
// after the first start on a new line.
void appendRecord(std::string& out, std::string_view name, std::initializer_list<std::string_view> values = {});
void appendRecord(std::string& out, std::string_view name, const std::vector<std::string>& values);

// What a player answers to any word when what it drives cannot be reached or does not
// answer in time: "unreachable", what it could not reach (as a user reads it) and why.
std::string unreachableReply(std::string_view what, std::string_view reason);

// A refusal of a structured word, for a person to read: "message" and the text.
std::string messageReply(std::string_view text);

// The records of a structured reply, each as its fields with the values unescaped; the
// record's name is field 0.
std::vector<std::vector<std::string>> parseRecords(std::string_view reply);

}  // namespace qvplayer
