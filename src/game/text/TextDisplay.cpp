/*
 * Turns tagged text into a list of segments, then plays them one after another in a single task.
 * ShowText substitutes the name, scans the tags, cuts the segments, measures the height and starts
 * the task, in that order. Segment offsets index the substituted text, so the task gets that
 * string and not the original. Segments hold bare processor pointers, so the processor list must
 * keep its entries alive during a reveal.
 */
#include "game/text/TextDisplay.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/RichTextLabel.h"
#include "game/account/PlayerAccount.h"

namespace TextProcessorSystem {

namespace {

// In effect no limit. A processor stopped halfway leaves its own lower limit on the label, so a
// reveal starts by setting this one.
constexpr int kNoLimit = 99999;

bool isClosingTag(const std::string& content) {
    return content == "/" || content == "\\";
}

void replaceAll(std::string& text, std::string_view token, const std::string& value) {
    std::size_t at = 0;
    while ((at = text.find(token, at)) != std::string::npos) {
        text.replace(at, token.size(), value);
        // Resuming after the inserted value keeps a value that contains the token from being
        // expanded again without end.
        at += value.size();
    }
}

}  // namespace

void TextDisplay::OnEnable() {
    if (!messageText)
        messageText = gameObject()->GetComponent<engine::RichTextLabel>();
}

engine::RichTextLabel* TextDisplay::TextLabel() {
    if (!messageText && gameObject())
        messageText = gameObject()->GetComponent<engine::RichTextLabel>();
    return messageText.Get();
}

TextProcessor* TextDisplay::findProcessor(const std::string& name) const {
    for (auto& p : textProcessors)
        if (p && p->RespondingTag == name)
            return p.get();
    return nullptr;
}

void TextDisplay::ShowText(const std::string& content, std::function<void()> callback) {
    original = content;
    std::string text = content;
    // Done before the scan so that tag offsets fit the final text. Without an account or user ID
    // the token stays and is scanned like any other tag.
    if (PlayerAccount* account = PlayerAccount::Instance(); account && !account->UserID().empty())
        replaceAll(text, "<myname>", account->GetKeyValue("PLAYERNAME"));

    // Tag scan.
    tags.clear();
    const int size = static_cast<int>(text.size());
    for (int i = 0; i < size; ++i) {
        if (text[i] != '<')
            continue;
        int j = i + 1;
        for (; j < size && text[j] != '>'; ++j)
            if (text[j] == '<')
                engine::Log::Error("Syntax Error");
        if (j >= size) {
            // No ">" follows: the rest stays plain text.
            engine::Log::Error("Syntax Error");
            break;
        }
        tags.push_back({i, j - i + 1,
                        text.substr(static_cast<std::size_t>(i + 1), static_cast<std::size_t>(j - i - 1))});
        i = j;
    }

    // Segments.
    segments.clear();
    // With a processor answering "r", "Hi <r=5>you</>!" gives segment (0, 3) with nothing open,
    // (8, 3) under r with argument "5", and (14, 1) with nothing open; measured becomes "Hi you!".
    std::vector<TextProcess> stack;  // innermost last; segments store it innermost first
    int start = 0;
    std::string measured;
    auto activeProcessors = [&]() -> std::optional<std::vector<TextProcess>> {
        if (stack.empty())
            return std::nullopt;
        return std::vector<TextProcess>(stack.rbegin(), stack.rend());
    };
    auto flush = [&](int k) {
        if (k - start <= 0)
            return;
        segments.push_back({start, k - start, activeProcessors()});
        measured.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(k - start));
    };
    for (const TextTag& tag : tags) {
        // A bare slash or backslash tag closes the innermost processor tag. With nothing open it
        // stays in the text, because start does not move past it.
        if (isClosingTag(tag.TagContent)) {
            if (stack.empty())
                continue;
            flush(tag.StartIndex);
            stack.pop_back();
            start = tag.StartIndex + tag.Length;
            continue;
        }
        std::string body = tag.TagContent;
        bool selfClosing = !body.empty() && (body.back() == '/' || body.back() == '\\');
        if (selfClosing)
            body.pop_back();
        std::string name = body, arg;
        if (auto eq = body.find('='); eq != std::string::npos) {
            name = body.substr(0, eq);
            auto next = body.find('=', eq + 1);
            // The argument ends at a second "=": "a=b=c" gives the name "a" and the argument "b".
            arg = body.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
        }
        // An empty tag never names a processor; it stays in the text.
        TextProcessor* processor = name.empty() ? nullptr : findProcessor(name);
        if (!processor)
            continue;
        flush(tag.StartIndex);
        stack.push_back({processor, arg});
        start = tag.StartIndex + tag.Length;
        if (selfClosing) {
            // Pushed directly because flush drops empty ranges; the zero-length segment still
            // makes its processor run once, which is how a pause can stand between two pieces of
            // text.
            segments.push_back({start, 0, activeProcessors()});
            stack.pop_back();
        }
    }
    if (start < size)
        flush(size);

    // Measure.
    if (engine::RichTextLabel* label = TextLabel()) {
        label->SetText(measured);
        preferedHeight = label->PreferredHeight();
        label->SetText("");
    }

    revealTask.Stop();
    revealTask = {};
    revealTask = StartTask(doShowText(std::move(text), std::move(callback)));
}

void TextDisplay::HideText() {
    revealTask.Stop();
    revealTask = {};
    original.clear();
    if (engine::RichTextLabel* label = TextLabel())
        label->SetText("");
}

// Takes its strings by value because the coroutine outlives the call that starts it; references
// could dangle after the first wait.
engine::Task TextDisplay::doShowText(std::string content, std::function<void()> callback) {
    engine::RichTextLabel* label = TextLabel();
    if (label) {
        label->SetText("");
        label->SetMaxVisibleCharacters(kNoLimit);
        label->ForceMeshUpdate();
    }
    // The segments are copied: a later ShowText rebuilds the member list while this task may still run
    // to its next wait.
    const std::vector<TextSegment> plan = segments;
    for (const TextSegment& segment : plan) {
        // Fetched anew for each segment, since the label can go away during a wait. The loop then
        // ends early, and the callback still runs.
        label = TextLabel();
        if (!label)
            break;
        std::string piece = content.substr(static_cast<std::size_t>(segment.StartIndex),
                                           static_cast<std::size_t>(segment.Length));
        TextProcessor* processor = defaultProcessor.get();
        std::string arg;
        // The innermost open processor alone handles a segment; outer ones have no effect on it.
        // Text outside any processor tag goes to the default processor, or is appended at once if
        // there is none.
        if (segment.ActiveProcessors && !segment.ActiveProcessors->empty() &&
            segment.ActiveProcessors->front().Processor) {
            processor = segment.ActiveProcessors->front().Processor;
            arg = segment.ActiveProcessors->front().Arg;
        }
        if (processor) {
            co_await processor->doProcessText(*label, std::move(piece), std::move(arg));
        } else {
            label->SetText(label->Text() + piece);
        }
    }
    if (callback)
        callback();
}

}  // namespace TextProcessorSystem
