#include "XmlPath.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "SxcuMessages.h"

namespace brevix::sxcu {
namespace {

constexpr int kMaxDepth = 256;

struct XmlNode {
    // Elements are numbered in document order; the document is 0.
    size_t order = 0;
    size_t lastInside = 0;  // the highest number inside the element: its own when empty
    std::string name;       // empty for a text node and for the document
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // a text node's characters
    std::vector<std::unique_ptr<XmlNode>> children;
};

void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Character data with its references resolved; nothing for an unknown entity.
std::optional<std::string> Decode(std::string_view raw) {
    std::string out;
    size_t pos = 0;
    while (pos < raw.size()) {
        const size_t amp = raw.find('&', pos);
        out.append(raw.substr(pos, amp - pos));
        if (amp == std::string_view::npos) {
            break;
        }
        const size_t semi = raw.find(';', amp);
        if (semi == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string entity(raw.substr(amp + 1, semi - amp - 1));
        if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "amp") {
            out += '&';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "apos") {
            out += '\'';
        } else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            AppendUtf8(out, std::strtoul(entity.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10));
        } else {
            return std::nullopt;
        }
        pos = semi + 1;
    }
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class XmlParser {
  public:
    explicit XmlParser(std::string_view text) : text_(text) {}

    std::unique_ptr<XmlNode> Run() {
        auto document = std::make_unique<XmlNode>();
        if (!Content(*document, 0) || pos_ != text_.size()) {
            return nullptr;
        }
        document->lastInside = elements_;
        return document;
    }

  private:
    bool StartsWith(std::string_view what) const { return text_.substr(pos_, what.size()) == what; }

    bool SkipPast(std::string_view end) {
        const size_t at = text_.find(end, pos_);
        if (at == std::string_view::npos) {
            return false;
        }
        pos_ = at + end.size();
        return true;
    }

    // Children of `parent` up to its end tag (left unread) or the end of the text.
    bool Content(XmlNode& parent, int depth) {
        while (pos_ < text_.size()) {
            if (StartsWith("</")) {
                return depth > 0;
            }
            if (StartsWith("<?")) {
                if (!SkipPast("?>")) {
                    return false;
                }
            } else if (StartsWith("<!--")) {
                if (!SkipPast("-->")) {
                    return false;
                }
            } else if (StartsWith("<![CDATA[")) {
                pos_ += 9;
                const size_t end = text_.find("]]>", pos_);
                if (end == std::string_view::npos) {
                    return false;
                }
                AddText(parent, std::string(text_.substr(pos_, end - pos_)));
                pos_ = end + 3;
            } else if (StartsWith("<!")) {
                if (!SkipDeclaration()) {
                    return false;
                }
            } else if (text_[pos_] == '<') {
                if (depth >= kMaxDepth || !Element(parent, depth)) {
                    return false;
                }
            } else {
                const size_t end = std::min(text_.find('<', pos_), text_.size());
                std::optional<std::string> decoded = Decode(text_.substr(pos_, end - pos_));
                if (!decoded) {
                    return false;
                }
                AddText(parent, std::move(*decoded));
                pos_ = end;
            }
        }
        return depth == 0;
    }

    // <!DOCTYPE ...> with an optional internal subset, which is not interpreted.
    bool SkipDeclaration() {
        int brackets = 0;
        for (; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++pos_;
                return true;
            }
        }
        return false;
    }

    static void AddText(XmlNode& parent, std::string text) {
        auto node = std::make_unique<XmlNode>();
        node->text = std::move(text);
        parent.children.push_back(std::move(node));
    }

    std::string Name() {
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '>' &&
               text_[pos_] != '/' && text_[pos_] != '=') {
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            ++pos_;
        }
    }

    bool Element(XmlNode& parent, int depth) {
        ++pos_;  // "<"
        auto element = std::make_unique<XmlNode>();
        element->order = ++elements_;
        element->lastInside = element->order;
        element->name = Name();
        if (element->name.empty()) {
            return false;
        }
        for (;;) {
            SkipSpace();
            if (pos_ >= text_.size()) {
                return false;
            }
            if (StartsWith("/>")) {
                pos_ += 2;
                parent.children.push_back(std::move(element));
                return true;
            }
            if (text_[pos_] == '>') {
                ++pos_;
                break;
            }
            std::string attribute = Name();
            SkipSpace();
            if (attribute.empty() || pos_ >= text_.size() || text_[pos_] != '=') {
                return false;
            }
            ++pos_;
            SkipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
                return false;
            }
            const size_t end = text_.find(text_[pos_], pos_ + 1);
            if (end == std::string_view::npos) {
                return false;
            }
            std::optional<std::string> value = Decode(text_.substr(pos_ + 1, end - pos_ - 1));
            if (!value) {
                return false;
            }
            element->attributes.emplace_back(std::move(attribute), std::move(*value));
            pos_ = end + 1;
        }
        if (!Content(*element, depth + 1) || !StartsWith("</")) {
            return false;
        }
        element->lastInside = elements_;
        pos_ += 2;
        if (Name() != element->name) {
            return false;
        }
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != '>') {
            return false;
        }
        ++pos_;
        parent.children.push_back(std::move(element));
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t elements_ = 0;
};

bool NameMatches(const std::string& name, std::string_view wanted) {
    if (wanted == "*" || name == wanted) {
        return true;
    }
    const size_t colon = name.find(':');
    return colon != std::string::npos && std::string_view(name).substr(colon + 1) == wanted;
}

void AllText(const XmlNode& node, std::string& out) {
    if (node.name.empty()) {
        out += node.text;
    }
    for (const auto& child : node.children) {
        AllText(*child, out);
    }
}

struct Step {
    bool anyDepth = false;  // after "//"
    std::string name;
    size_t index = 0;  // 1-based; 0 for all
};

std::optional<std::vector<Step>> ParsePath(std::string_view path) {
    std::vector<Step> steps;
    size_t pos = 0;
    while (pos < path.size()) {
        Step step;
        if (path.substr(pos, 2) == "//") {
            step.anyDepth = true;
            pos += 2;
        } else if (path[pos] == '/') {
            ++pos;
        }
        const size_t end = std::min(path.find('/', pos), path.size());
        std::string_view text = path.substr(pos, end - pos);
        pos = end;
        const size_t bracket = text.find('[');
        if (bracket != std::string_view::npos) {
            if (text.back() != ']') {
                return std::nullopt;
            }
            step.index = std::strtoul(std::string(text.substr(bracket + 1)).c_str(), nullptr, 10);
            if (step.index == 0) {
                return std::nullopt;
            }
            text = text.substr(0, bracket);
        }
        if (text.empty()) {
            return std::nullopt;
        }
        step.name = std::string(text);
        steps.push_back(std::move(step));
    }
    if (steps.empty()) {
        return std::nullopt;
    }
    return steps;
}

// Elements in document order, none twice.
using NodeSet = std::vector<const XmlNode*>;

// One step's walk below one node of the set before it.
struct Selection {
    const Step& step;
    size_t& visitsLeft;
    NodeSet& out;
    size_t seen = 0;  // matches so far, for the step's index
    bool overBudget = false;
};

// Adds the elements below `node` that the step names, in document order; with an index only
// the index-th. True when the walk is over: that one is found, or the visits ran out.
bool SelectBelow(const XmlNode& node, Selection& s) {
    for (const auto& child : node.children) {
        if (child->name.empty()) {
            continue;
        }
        if (s.visitsLeft == 0) {
            s.overBudget = true;
            return true;
        }
        --s.visitsLeft;
        if (NameMatches(child->name, s.step.name) &&
            (s.step.index == 0 || ++s.seen == s.step.index)) {
            s.out.push_back(child.get());
            if (s.step.index != 0) {
                return true;
            }
        }
        if (s.step.anyDepth && SelectBelow(*child, s)) {
            return true;
        }
    }
    return false;
}

// The set the step names from `current`; nothing when the visits ran out. Each node is kept
// once however many ways lead to it, so nested matches ("//a//a") never multiply.
std::optional<NodeSet> ApplyStep(const NodeSet& current, const Step& step, size_t& visitsLeft) {
    NodeSet next;
    const XmlNode* walked = nullptr;
    for (const XmlNode* node : current) {
        // Without an index, the elements below a node inside one walked were all found.
        if (step.anyDepth && step.index == 0 && walked != nullptr &&
            node->order <= walked->lastInside) {
            continue;
        }
        Selection selection{step, visitsLeft, next};
        SelectBelow(*node, selection);
        if (selection.overBudget) {
            return std::nullopt;
        }
        walked = node;
    }
    const auto byOrder = [](const XmlNode* a, const XmlNode* b) { return a->order < b->order; };
    std::sort(next.begin(), next.end(), byOrder);
    next.erase(std::unique(next.begin(), next.end()), next.end());
    return next;
}

XmlPathOutcome Nothing() {
    return std::optional<std::string>();
}

XmlPathOutcome Found(std::string value) {
    return std::optional<std::string>(std::move(value));
}

}  // namespace

struct XmlDocument {
    std::unique_ptr<XmlNode> root;
};

std::shared_ptr<const XmlDocument> ParseXml(std::string_view xml) {
    std::unique_ptr<XmlNode> root = XmlParser(xml).Run();
    if (!root) {
        return nullptr;
    }
    return std::make_shared<const XmlDocument>(XmlDocument{std::move(root)});
}

XmlPathOutcome XmlPathValue(std::string_view xml, std::string_view path) {
    const std::shared_ptr<const XmlDocument> document = ParseXml(xml);
    size_t visitsLeft = kMaxXmlVisits;
    return document ? XmlPathValue(*document, path, visitsLeft) : Nothing();
}

XmlPathOutcome XmlPathValue(const XmlDocument& document, std::string_view path,
                            size_t& visitsLeft) {
    const std::optional<std::vector<Step>> steps = ParsePath(path);
    if (!steps) {
        return Nothing();
    }
    NodeSet current = {document.root.get()};
    for (size_t i = 0; i < steps->size() && !current.empty(); ++i) {
        const Step& step = (*steps)[i];
        const bool last = i + 1 == steps->size();
        if (last && step.name[0] == '@') {
            for (const XmlNode* node : current) {
                for (const auto& [name, value] : node->attributes) {
                    if (NameMatches(name, std::string_view(step.name).substr(1))) {
                        return Found(value);
                    }
                }
            }
            return Nothing();
        }
        if (last && step.name == "text()") {
            std::string text;
            for (const auto& child : current.front()->children) {
                if (child->name.empty()) {
                    text += child->text;
                }
            }
            return Found(std::move(text));
        }
        std::optional<NodeSet> next = ApplyStep(current, step, visitsLeft);
        if (!next) {
            return XmlPathOutcome::Fail(std::string(msg::kTooComplex));
        }
        current = std::move(*next);
    }
    if (current.empty()) {
        return Nothing();
    }
    std::string text;
    AllText(*current.front(), text);
    return Found(std::move(text));
}

}  // namespace brevix::sxcu
