#pragma once
// Conversion between the file's Windows-1252 bytes and Qt's Unicode text. Every one of the 256
// bytes has its own character (the five bytes that Windows-1252 leaves undefined stand for
// the control characters of the same value, as Windows has them), so any bytes convert to
// text and back unchanged.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

QString FromAnsi(std::string_view bytes);
// The bytes of `text`, or nothing when it holds a character that Windows-1252 lacks; then
// `badAt` (if given) is set to that character's index.
std::optional<std::string> ToAnsi(const QString& text, qsizetype* badAt = nullptr);

// Notes text (lines joined by CR LF) as a memo holds it, and back. Lines become paragraphs
// ("\n" for QPlainTextEdit::setPlainText; a paragraph separator or "\n" on the way back); an
// LF inside a line, an ordinary character of the file, becomes a line separator.
QString NotesToMemo(std::string_view notes);
std::optional<std::string> MemoToNotes(const QString& memo, qsizetype* badAt = nullptr);

}  // namespace tolvane
