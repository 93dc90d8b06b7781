// TypeWriter: see type_writer.h.
#include "game/menus/type_writer.h"

#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/shell/prefs_keys.h"

namespace game {

namespace {
// Runs the panel as a chain of timed steps: Awake starts the backdrop's fade and the panel's
// growth, then schedules StartTyping, which runs the Type routine on `message`. Each run types one
// message and counts it, then either loads the next one and starts a new run or finishes the
// panel. Awake has to set totalMsgs and the first message before typing begins, as Type relies on
// both.
constexpr float kPanelGrowTime = 1.0f;
constexpr float kTintFadeTime = 5.0f;
constexpr float kFirstLetterDelay = 0.6f;
constexpr float kAfterMessage = 0.1f;
constexpr float kBetweenMessages = 1.0f;

// The length of the UTF-8 sequence that starts with `lead`, so a letter is never split.
size_t SequenceLength(unsigned char lead) {
    // Tested from the highest lead byte down, so the first match decides: 0xE2 gives 3. A stray
    // continuation byte such as 0x82 gives 1, so the typing loop still moves on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

CS_DEFINE_TYPE(TypeWriter, engine::Behaviour)
void TypeWriter::Reflect(engine::TypeBuilder<TypeWriter>& t) {
    t.Field("letterPause", &TypeWriter::letterPause)
        .Field("TextMsg", &TypeWriter::TextMsg)
        .Field("AllMessages", &TypeWriter::AllMessages)
        .Field("totalMsgs", &TypeWriter::totalMsgs)
        .Field("msgCount", &TypeWriter::msgCount)
        .Field("OkBtn", &TypeWriter::OkBtn)
        .Field("autoClose", &TypeWriter::autoClose)
        .Field("callName", &TypeWriter::callName)
        .Field("Tint", &TypeWriter::Tint)
        .Method("StartTyping", &TypeWriter::StartTyping)
        .Method("CloseHelp", &TypeWriter::CloseHelp)
        .Method("TintFade", &TypeWriter::TintFade);
}

void TypeWriter::Awake() {
    if (engine::GameObject* tint = Tint.Get()) {
        tint->SetActive(true);
        engine::Tween::ValueTo(gameObject(), 0.0f, 1.0f,
                               {.time = kTintFadeTime, .ease = engine::Ease::Linear, .onUpdate = "TintFade"});
    }
    engine::Tween::ScaleFrom(gameObject(), {0.0f, 0.0f, 0.0f}, {.time = kPanelGrowTime});
    totalMsgs = static_cast<int>(AllMessages.size());
    // Keeps AllMessages[0] below from being read on an empty list; the fade and the growth already
    // started still play.
    if (totalMsgs == 0) return;
    if (callName) AllMessages[0] += Keys::PlayerName.Get();
    message = AllMessages[0];
    Invoke("StartTyping", kFirstLetterDelay);
}

void TypeWriter::TintFade(float alpha) {
    if (engine::GameObject* tint = Tint.Get())
        if (auto* image = tint->GetComponent<engine::Image>()) image->color.a = alpha;
}

void TypeWriter::StartTyping() {
    StartRoutine("Type", Type());
}

engine::Routine TypeWriter::Type() {
    for (size_t i = 0; i < message.size();) {
        // A sequence cut short at the end of the message is limited to the bytes left, so `i`
        // never passes the end.
        const size_t n = std::min(SequenceLength(static_cast<unsigned char>(message[i])), message.size() - i);
        if (engine::Text* text = TextMsg.Get()) text->text.append(message, i, n);
        i += n;
        co_await engine::NextFrame();
        co_await engine::Seconds(letterPause);
    }
    // Counts finished messages and so is also the index of the next one: after the first of three
    // it is 1, and AllMessages[1] follows.
    ++msgCount;
    co_await engine::Seconds(kAfterMessage);
    if (msgCount < totalMsgs) {
        co_await engine::Seconds(kBetweenMessages);
        if (engine::Text* text = TextMsg.Get()) text->text.clear();
        message = AllMessages[static_cast<size_t>(msgCount)];
        // The new run takes over and this one ends at once, so the closing steps below are reached
        // only after the last message.
        StartTyping();
        co_return;
    }
    if (autoClose)
        CloseHelp();
    else if (engine::GameObject* ok = OkBtn.Get())
        ok->SetActive(true);
}

void TypeWriter::CloseHelp() {
    gameObject()->SetActive(false);
    if (engine::GameObject* tint = Tint.Get()) tint->SetActive(false);
}

}  // namespace game
