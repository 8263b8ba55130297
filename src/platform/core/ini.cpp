#include "platform/core/ini.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/core/files.h"

namespace {

bool IsBlank(unsigned char c) { return c <= 32; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string TrimBlanks(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && IsBlank(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// A byte-order mark (U+FEFF) means something only as the file's first character; one at the
// start of a line (two marks, or two files pasted together) is passed over like a blank, so a
// key never begins with one and a written file never begins with one it would lose when read.
bool IsMarkAt(const std::string& s, size_t i, size_t end) {
  return end - i >= 3 && s.compare(i, 3, "\xEF\xBB\xBF") == 0;
}

// Where the text of the line [pos, end) begins: after its blanks and marks.
size_t LineStart(const std::string& s, size_t pos, size_t end) {
  size_t i = pos;
  for (;;) {
    if (i < end && IsBlank(static_cast<unsigned char>(s[i])))
      ++i;
    else if (IsMarkAt(s, i, end))
      i += 3;
    else
      return i;
  }
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

bool IniNamesEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

int IniToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$')
    base = 16, ++i;
  else if (i < text.size() && text[i] == '%')
    base = 2, ++i;
  constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i]);
    if (d >= base) break;
    v = std::min<int64_t>(v * base + d, kLimit);
  }
  if (negative) return static_cast<int>(-v);
  return static_cast<int>(std::min<int64_t>(v, kLimit - 1));
}

std::vector<std::string> IniSplitList(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

// --- TIniSection ---

const TIniProperty* TIniSection::FindProperty(const std::string& key) const {
  for (const auto& p : Properties)
    if (IniNamesEqual(p.Key, key)) return &p;
  return nullptr;
}

TIniProperty* TIniSection::FindProperty(const std::string& key) {
  return const_cast<TIniProperty*>(std::as_const(*this).FindProperty(key));
}

std::string TIniSection::Get(const std::string& key) const {
  const TIniProperty* p = FindProperty(key);
  return p ? p->Value : std::string();
}

void TIniSection::Set(const std::string& key, const std::string& value) {
  if (TIniProperty* p = FindProperty(key))
    p->Value = value;
  else
    AddProperty(key, value);
}

TIniProperty& TIniSection::AddProperty(const std::string& key, const std::string& value) {
  Properties.push_back({key, value});
  return Properties.back();
}

// --- TIniDocument ---

TIniDocument::TIniDocument() { Sections.push_back(std::make_unique<TIniSection>("")); }

const TIniSection* TIniDocument::FindSection(const std::string& name) const {
  for (const auto& s : Sections)
    if (IniNamesEqual(s->Name, name)) return s.get();
  return nullptr;
}

TIniSection* TIniDocument::FindSection(const std::string& name) {
  return const_cast<TIniSection*>(std::as_const(*this).FindSection(name));
}

TIniSection& TIniDocument::AddSection(const std::string& name) {
  Sections.push_back(std::make_unique<TIniSection>(name));
  return *Sections.back();
}

TIniSection& TIniDocument::FindOrAddSection(const std::string& name) {
  if (TIniSection* s = FindSection(name)) return *s;
  return AddSection(name);
}

std::string TIniDocument::Get(const std::string& section, const std::string& key) const {
  const TIniSection* s = FindSection(section);
  return s ? s->Get(key) : std::string();
}

void TIniDocument::Set(const std::string& section, const std::string& key,
                       const std::string& value) {
  FindOrAddSection(TrimBlanks(section)).Set(key, value);
}

std::unique_ptr<TIniDocument> TIniDocument::Parse(const std::string& text) {
  auto doc = std::make_unique<TIniDocument>();
  TIniSection* current = doc->Sections.front().get();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const size_t i = LineStart(text, pos, end);
    if (i < end && text[i] != ';') {
      if (text[i] == '[') {
        const size_t close = text.find(']', i + 1);
        if (close != std::string::npos && close < end)
          current = &doc->AddSection(text.substr(i + 1, close - i - 1));
      } else {
        const size_t eq = text.find('=', i);
        if (eq != std::string::npos && eq < end)
          current->AddProperty(text.substr(i, eq - i),
                               TrimBlanks(text.substr(eq + 1, end - eq - 1)));
      }
    }
    pos = end + 1;
  }
  return doc;
}

namespace {

// A line break inside a name or value (a sequence text pasted with one, say) would end its
// line early and let the rest read as other keys or sections; it is written as a blank.
void AppendOneLine(std::string& out, const std::string& text) {
  for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
}

}  // namespace

std::string TIniDocument::ToText() const {
  std::string out;
  for (size_t n = 0; n < Sections.size(); ++n) {
    const TIniSection& s = *Sections[n];
    if (n == 0 && s.Properties.empty()) continue;
    if (n > 0) {
      out += "[";
      AppendOneLine(out, s.Name);
      out += "]\n";
    }
    for (const auto& p : s.Properties) {
      AppendOneLine(out, p.Key);
      out += "=";
      AppendOneLine(out, p.Value);
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

std::unique_ptr<TIniDocument> TIniDocument::Load(const std::string& path) {
  if (FileKind(path) != 1) return nullptr;  // missing, or a folder
  // The text comes as UTF-8 whatever it was saved as (byte-order marks, Latin-1).
  const std::optional<std::string> text = LoadTextFile(path);
  return text ? Parse(*text) : nullptr;
}

int TIniDocument::Save(const std::string& path) const { return SaveFileAtomic(path, ToText()); }
