#pragma once

#include <QString>

#include <exception>

// The sentence the user reads about anything that stopped an action: our own errors carry
// theirs; an unexpected one (out of memory, a fault of a library) gets a Russian sentence
// that says what to do, with the engine's own words in brackets.
namespace ErrorMessage {

QString of(const std::exception& error);
// For something thrown that is no exception at all.
QString unknown();

// The file holds no profile yet, so no document can be made from it; the remedy depends on
// where the user is.
enum class Where { Window, CommandLine };
QString noProfileYet(const QString& path, Where where);

} // namespace ErrorMessage
