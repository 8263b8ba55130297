#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

// Ini documents: an ordered list of sections, each an ordered list of key/value properties,
// all UTF-8 texts. Section and key names are compared without regard to ASCII case; where two
// sections (or two keys of one section) have equal names, the first one counts. A value set
// again is replaced in place, so sections and properties keep the order of their creation.
//
// File text (see TIniDocument::Parse and ToText):
//   writing: per named section "[name]\n", then "key=value\n" per property, then "\n";
//            the unnamed section, when it has properties, comes first without a header;
//   reading: each line starts after its bytes 0..32 and its UTF-8 byte-order marks (a
//            leading one, or one left where two files were joined); ";" starts a
//            comment; "[name]" starts a section (no "]": ignored);
//            "key=value" is a property whose value loses its bytes 0..32 at both ends;
//            any other line is ignored. Bytes above 127 are never blanks.

struct TIniProperty {
  std::string Key;
  std::string Value;
};

class TIniSection {
 public:
  explicit TIniSection(std::string name) : Name(std::move(name)) {}

  std::string Name;
  std::deque<TIniProperty> Properties;  // a deque keeps found properties in place

  // The value of the first property named key; "" when there is none.
  std::string Get(const std::string& key) const;
  // Sets the first property named key, appending it when there is none.
  void Set(const std::string& key, const std::string& value);
  // The first property named key, or nullptr.
  TIniProperty* FindProperty(const std::string& key);
  const TIniProperty* FindProperty(const std::string& key) const;
  // Appends a property without looking for one of that name.
  TIniProperty& AddProperty(const std::string& key, const std::string& value);
};

class TIniDocument {
 public:
  // A new document holds only the unnamed section.
  TIniDocument();

  // Section 0 is the unnamed one; the others follow in document order.
  std::vector<std::unique_ptr<TIniSection>> Sections;

  // Reads a file (LoadTextFile: UTF-8, or as its byte-order mark or Latin-1 says); nullptr
  // when it cannot be opened or read (missing, a folder, no rights).
  static std::unique_ptr<TIniDocument> Load(const std::string& path);
  // Builds a document from file text by the reading rules.
  static std::unique_ptr<TIniDocument> Parse(const std::string& text);

  // The file text by the writing rules.
  std::string ToText() const;
  // Writes the file through a temporary file renamed over the old one (SaveFileAtomic), so
  // a failed write never leaves a truncated file. 1 on success, 0 when nothing was written.
  int Save(const std::string& path) const;

  // The value, or "" when the section or the key is missing.
  std::string Get(const std::string& section, const std::string& key) const;
  // Blanks at both ends of the section name are removed; the section and the key are found
  // or appended, then the value is set.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  // The first section of that name, or nullptr.
  TIniSection* FindSection(const std::string& name);
  const TIniSection* FindSection(const std::string& name) const;
  // Appends a section without looking for one of that name.
  TIniSection& AddSection(const std::string& name);
  // The first section of that name, appended when missing.
  TIniSection& FindOrAddSection(const std::string& name);
};
using TIniPtr = std::unique_ptr<TIniDocument>;

// Names as the documents compare them: equal without regard to ASCII case.
bool IniNamesEqual(const std::string& a, const std::string& b);

// A value read as an integer: leading blanks skipped, an optional sign, then decimal digits,
// or hexadecimal digits after "$", or binary digits after "%", up to the first other
// character. No digits give 0 (so an empty value is 0); values beyond 32 bits saturate.
int IniToInt(const std::string& text);

// A list value cut at every ",": n commas give n + 1 parts, "" gives one empty part.
std::vector<std::string> IniSplitList(const std::string& text);
