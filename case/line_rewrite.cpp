// Rewrites a line part by part: what the dialog changed is new, the rest is
// the line as written.
#include "case/line_rewrite.h"

#include <algorithm>
#include <vector>

#include "engine/base/text_routines.h"

namespace solvarion {

namespace {

struct Item {
  char separator = 0;  // the ";" or "," before it (none for the first)
  std::string text;
};

struct Parts {
  std::vector<Item> items;
  std::string body;     // all before the comment
  std::string comment;  // from its "!" on; empty: none
};

Parts Split(std::string_view line) {
  Parts p;
  bool quoted = false;
  int depth = 0;
  std::size_t end = line.size();
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '!' && i > 0) {
      end = i;
      break;
    }
    if (c == '(' || c == '[') ++depth;
    if ((c == ')' || c == ']') && depth > 0) --depth;
  }
  p.body = std::string(line.substr(0, end));
  p.comment = std::string(line.substr(end));
  Item item;
  quoted = false;
  depth = 0;
  for (char c : p.body) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '(' || c == '[')) ++depth;
    if (!quoted && (c == ')' || c == ']') && depth > 0) --depth;
    if (!quoted && depth == 0 && (c == ';' || c == ',')) {
      p.items.push_back(item);
      item = Item{c, std::string()};
      continue;
    }
    item.text += c;
  }
  p.items.push_back(item);
  return p;
}

std::size_t Equals(const std::string& text) { return text.find('='); }

// The key of an item: its text before "=", blanks squeezed, in capitals.
std::string Key(const std::string& text) {
  std::string key;
  for (char c : text.substr(0, Equals(text)))
    if (c != ' ' && c != '\t') key += c;
  return CAPS_COPY(key);
}

// The index of the item of ITEMS that matches item I of FROM: the first by
// place, the others the same occurrence of the same key; npos when none.
std::size_t Match(const std::vector<Item>& from, std::size_t i, const std::vector<Item>& items) {
  if (i == 0) return 0;
  const std::string key = Key(from[i].text);
  int occurrence = 0;
  for (std::size_t k = 1; k < i; ++k)
    if (Key(from[k].text) == key) ++occurrence;
  for (std::size_t k = 1; k < items.size(); ++k)
    if (Key(items[k].text) == key && occurrence-- == 0) return k;
  return std::string::npos;
}

}  // namespace

std::string WithoutComment(std::string_view line) {
  std::string body = Split(line).body;
  body.erase(body.find_last_not_of(' ') + 1);
  return body;
}

std::string KeptRewrite(std::string_view original, std::string_view shown, std::string_view now) {
  if (now == shown) return std::string(original);
  const Parts o = Split(original), s = Split(shown), n = Split(now);
  std::string body;
  bool unknown = false;  // ORIGINAL has a part the dialog has no field for
  for (std::size_t k = 1; k < o.items.size(); ++k) unknown = unknown || Match(o.items, k, s.items) == std::string::npos;
  const bool rebuilt = n.body != s.body || (n.comment != s.comment && unknown);
  if (!rebuilt) {
    body = o.body;
  } else {
    for (std::size_t i = 0; i < n.items.size(); ++i) {
      const Item& item = n.items[i];
      if (i > 0) body += item.separator;
      const std::size_t was = Match(n.items, i, s.items);
      const std::size_t at = was == std::string::npos ? was : Match(s.items, was, o.items);
      if (at == std::string::npos) {
        body += item.text;
        continue;
      }
      const std::string& before = s.items[was].text;
      const std::string& written = o.items[at].text;
      if (item.text == before) {
        body += written;
      } else if (Equals(item.text) != std::string::npos && Equals(written) != std::string::npos &&
                 item.text.substr(0, Equals(item.text)) == before.substr(0, Equals(before))) {
        // The key and the blanks after its "=" as written, the new value.
        const std::size_t value = written.find_first_not_of(" \t", Equals(written) + 1);
        body += written.substr(0, value == std::string::npos ? written.size() : value) +
                item.text.substr(Equals(item.text) + 1);
      } else {
        body += item.text;
      }
    }
    // A part the dialog has no field for is shown in front of the comment:
    // it stays where it was written while the comment stays.
    for (std::size_t k = 1; k < o.items.size() && n.comment == s.comment; ++k) {
      if (Match(o.items, k, s.items) != std::string::npos) continue;
      body += std::string(1, o.items[k].separator) + o.items[k].text;
    }
  }
  std::string comment = n.comment == s.comment ? o.comment : n.comment;
  // A changed comment keeps the "!" and the blanks after it as written; a
  // lone "!" (a comment emptied) has no text whose layout it could keep.
  const auto text = [](const std::string& c) { return std::min(c.size(), c.find_first_not_of(" \t", 1)); };
  if (comment != o.comment && !comment.empty() && text(o.comment) < o.comment.size())
    comment = o.comment.substr(0, text(o.comment)) + comment.substr(text(comment));
  const auto trimmed = [](std::string t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return t;
  };
  // The blanks before a comment are those written before it.
  if (comment.empty()) body = trimmed(body);
  else if (rebuilt && !o.comment.empty()) body = trimmed(body) + o.body.substr(trimmed(o.body).size());
  return body + comment;
}

}  // namespace solvarion
