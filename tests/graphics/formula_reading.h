// Reads a typeset formula back from what the recording canvas holds, as a
// person reads it: a bar with a text above and below is a quotient, a text
// that stands above the middle of what precedes it is that operand's
// exponent (an exponent binds to the operand just before it, never to a
// sign in front of that operand), a root sign takes what stands under its
// bar; everything on a line is read left to right. The reading is written
// in the run's own syntax, every structure in parentheses, so that the
// run's parser computes what a reader of the formula would.
#pragma once
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "recording_canvas.h"

namespace solvarion::ui::formulatest {

// One thing drawn: a text (its box trimmed of blanks), a fraction bar or a
// root sign (a polyline of three or four points).
struct Drawn {
  enum Kind { Text, Bar, Root } kind = Text;
  int x0 = 0, x1 = 0, top = 0, bottom = 0;  // right and bottom just outside
  std::string text;                         // Text: without blanks
  int axis = 0;                             // the middle of a text, the bar's height
  std::vector<CanvasPoint> points;          // Bar and Root
};

inline std::vector<Drawn> DrawnOn(const testing::RecordingCanvas& dc) {
  std::vector<Drawn> out;
  int height = 13;
  for (const std::string& op : dc.log) {
    if (op.rfind("font ", 0) == 0) {
      std::istringstream in(op.substr(5));
      std::string face;
      in >> face >> height;
    } else if (op.rfind("text ", 0) == 0) {
      int x = 0, y = 0;
      std::sscanf(op.c_str(), "text %d,%d", &x, &y);
      const std::size_t open = op.find('"');
      const std::string t = op.substr(open + 1, op.size() - open - 2);
      const std::size_t a = t.find_first_not_of(' ');
      if (a == std::string::npos) continue;
      const std::size_t b = t.find_last_not_of(' ');
      const int w = height / 2;
      Drawn d;
      d.x0 = x + static_cast<int>(a) * w;
      d.x1 = x + static_cast<int>(b + 1) * w;
      d.top = y;
      d.bottom = y + height;
      d.axis = y + height / 2;
      for (char c : t.substr(a, b + 1 - a))
        if (c != ' ') d.text += c == '\xB7' ? '*' : c;
      // Digits lowered right after a name (the counts of a species, the 10
      // of log10) belong to it: its subscript.
      if (!out.empty() && out.back().kind == Drawn::Text && d.x0 == out.back().x1 && d.top > out.back().top &&
          d.bottom - d.top < out.back().bottom - out.back().top && std::isalpha(static_cast<unsigned char>(out.back().text.back())) &&
          d.text.find_first_not_of("0123456789") == std::string::npos) {
        out.back().text += d.text;
        out.back().x1 = d.x1;
        out.back().bottom = std::max(out.back().bottom, d.bottom);
        continue;
      }
      out.push_back(d);
    } else if (op.rfind("line ", 0) == 0) {
      std::istringstream in(op.substr(5));
      Drawn d;
      for (std::string p; in >> p;) {
        CanvasPoint q;
        if (std::sscanf(p.c_str(), "%d,%d", &q.x, &q.y) == 2) d.points.push_back(q);
      }
      if (d.points.size() == 3 && d.points[0] == d.points[2] && d.points[0].y == d.points[1].y) {
        d.kind = Drawn::Bar;
      } else if (d.points.size() == 4) {
        d.kind = Drawn::Root;
      } else {
        continue;
      }
      d.x0 = INT_MAX, d.x1 = INT_MIN, d.top = INT_MAX, d.bottom = INT_MIN;
      for (const CanvasPoint& q : d.points) {
        d.x0 = std::min(d.x0, q.x), d.x1 = std::max(d.x1, q.x + 1);
        d.top = std::min(d.top, q.y), d.bottom = std::max(d.bottom, q.y + 1);
      }
      // A bar's line; the middle of a root sign, from its bar to its hook's foot.
      d.axis = d.kind == Drawn::Bar ? d.points[0].y : (d.points[2].y + d.points[1].y) / 2;
      out.push_back(d);
    }
  }
  return out;
}

// What keeps a reading from being made, with the pieces that cause it.
struct Unreadable {
  std::string why;
};

class FormulaReader {
 public:
  // The reading of DRAWN; throws Unreadable.
  static std::string Read(std::vector<Drawn> drawn) { return ReadGroup(std::move(drawn)); }

  // Pieces drawn over each other: two texts whose boxes meet, a bar or a
  // root's bar through a text. Empty when none.
  static std::string Collisions(const std::vector<Drawn>& drawn) {
    std::string out;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const Drawn& a = drawn[i];
      if (a.kind != Drawn::Text) continue;
      for (std::size_t j = 0; j < drawn.size(); ++j) {
        const Drawn& b = drawn[j];
        if (j == i) continue;
        if (b.kind == Drawn::Text) {
          if (j > i && a.x0 < b.x1 && b.x0 < a.x1 && a.top < b.bottom && b.top < a.bottom)
            out += "\"" + a.text + "\" over \"" + b.text + "\"; ";
          continue;
        }
        // The horizontal stroke: a bar, or the root's bar over the radicand.
        const CanvasPoint p = b.kind == Drawn::Bar ? b.points[0] : b.points[2];
        const CanvasPoint q = b.kind == Drawn::Bar ? b.points[1] : b.points[3];
        const int l = std::min(p.x, q.x), r = std::max(p.x, q.x);
        // (A root's bar may run along a text's top row, above its letters.)
        if (p.y == q.y && a.top < p.y && p.y < a.bottom && a.x0 < r && l < a.x1)
          out += "a bar at " + std::to_string(p.y) + " through \"" + a.text + "\"; ";
      }
    }
    return out;
  }

 private:
  struct Piece {
    int x0, x1, top, bottom, axis;
    std::string text;  // a text as drawn, or a structure's reading
    bool operand;      // a structure: one operand
  };
  struct Token {
    std::string text;
    bool operand;
  };

  static bool Contains(const Drawn& outer, const Drawn& d) {
    if (outer.kind == Drawn::Bar) return d.x0 >= outer.x0 && d.x1 <= outer.x1 + 1;
    return d.x0 > outer.points[0].x && d.x0 < outer.points[3].x;
  }

  // DRAWN as one group of a formula: its bars and roots first, outermost
  // first, each with what belongs to it; then the line they leave.
  static std::string ReadGroup(std::vector<Drawn> drawn, int* middle = nullptr) {
    if (drawn.empty()) throw Unreadable{"an empty part"};
    std::vector<Piece> line;
    std::vector<bool> taken(drawn.size(), false);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < drawn.size(); ++i)
      if (drawn[i].kind != Drawn::Text) order.push_back(i);
    // The widest first; of two as wide, the bar (a root in a denominator
    // spans the fraction, its bar no more).
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const int wa = drawn[a].x1 - drawn[a].x0, wb = drawn[b].x1 - drawn[b].x0;
      if (wa != wb) return wa > wb;
      return drawn[a].kind == Drawn::Bar && drawn[b].kind != Drawn::Bar;
    });
    for (std::size_t s : order) {
      if (taken[s]) continue;
      taken[s] = true;
      const Drawn& st = drawn[s];
      std::vector<Drawn> above, below, under;
      Piece p{st.x0, st.x1, st.top, st.bottom, st.axis, "", true};
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (taken[i] || !Contains(st, drawn[i])) continue;
        const Drawn& d = drawn[i];
        taken[i] = true;
        p.top = std::min(p.top, d.top), p.bottom = std::max(p.bottom, d.bottom);
        p.x1 = std::max(p.x1, d.x1);
        if (st.kind == Drawn::Root) {
          under.push_back(d);
        } else if (d.bottom <= st.axis && (d.kind == Drawn::Text || d.axis < st.axis)) {
          above.push_back(d);
        } else if (d.top > st.axis) {
          below.push_back(d);
        } else {
          throw Unreadable{"\"" + d.text + "\" neither above nor below the bar at " + std::to_string(st.axis)};
        }
      }
      if (st.kind == Drawn::Root) {
        // On the line of its radicand.
        p.text = "sqrt(" + ReadGroup(under, &p.axis) + ")";
      } else {
        p.text = "((" + ReadGroup(above) + ")/(" + ReadGroup(below) + "))";
      }
      line.push_back(p);
    }
    for (std::size_t i = 0; i < drawn.size(); ++i)
      if (!taken[i]) {
        const Drawn& d = drawn[i];
        line.push_back({d.x0, d.x1, d.top, d.bottom, d.axis, d.text, false});
      }
    return ReadLine(line, middle);
  }

  // The pieces of one line, left to right: a run of pieces standing above
  // the middle of the line's first piece is the exponent of the operand
  // before it.
  static std::string ReadLine(std::vector<Piece> line, int* lineMiddle = nullptr) {
    std::sort(line.begin(), line.end(), [](const Piece& a, const Piece& b) { return a.x0 < b.x0; });
    // The line's middle: that of its first piece other than a parenthesis
    // (which may be taller than the line, around a fraction).
    int middle = line.front().axis;
    for (const Piece& p : line)
      if (p.operand || (p.text != "(" && p.text != ")")) {
        middle = p.axis;
        break;
      }
    if (lineMiddle) *lineMiddle = middle;
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i].bottom <= middle && !tokens.empty()) {
        std::vector<Piece> raised;
        while (i < line.size() && line[i].bottom <= middle) raised.push_back(line[i++]);
        Raise(tokens, ReadLine(raised));
        continue;
      }
      const Piece& p = line[i++];
      if (p.operand) {
        Add(tokens, {p.text, true});
        continue;
      }
      std::string chunk;
      for (char c : p.text + " ") {
        if (std::string("+-*/()=:").find(c) != std::string::npos || c == ' ') {
          if (!chunk.empty()) Add(tokens, {chunk, true});
          chunk.clear();
          if (c != ' ') Add(tokens, {std::string(1, c), false});
        } else {
          chunk += c;
        }
      }
    }
    std::string out;
    for (const Token& t : tokens) out += t.text;
    return out;
  }

  // Operands side by side are one name (H, a lowered 2, O, 2; log and its 10).
  static void Add(std::vector<Token>& tokens, const Token& t) {
    if (t.operand && !tokens.empty() && tokens.back().operand) {
      tokens.back().text += t.text;
      return;
    }
    tokens.push_back(t);
  }

  // The operand at the end of TOKENS (a name or number, a structure, a
  // parenthesised group with the name of its function) raised to EXPONENT.
  static void Raise(std::vector<Token>& tokens, const std::string& exponent) {
    if (tokens.empty()) throw Unreadable{"an exponent " + exponent + " with nothing before it"};
    std::size_t from = tokens.size() - 1;
    if (!tokens.back().operand) {
      if (tokens.back().text != ")") throw Unreadable{"an exponent " + exponent + " after " + tokens.back().text};
      int depth = 0;
      for (std::size_t i = tokens.size(); i-- > 0;) {
        if (tokens[i].text == ")" && !tokens[i].operand) ++depth;
        if (tokens[i].text == "(" && !tokens[i].operand && --depth == 0) {
          from = i;
          break;
        }
      }
      if (from > 0 && tokens[from - 1].operand) --from;
    }
    std::string base;
    for (std::size_t i = from; i < tokens.size(); ++i) base += tokens[i].text;
    tokens.resize(from);
    tokens.push_back({"((" + base + ")^(" + exponent + "))", true});
  }
};

}  // namespace solvarion::ui::formulatest
