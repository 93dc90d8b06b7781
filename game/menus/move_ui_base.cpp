// MoveUIBase: see move_ui_base.h.
#include "game/menus/move_ui_base.h"

#include "engine/core/transform.h"
#include "engine/tween/tween_names.h"
#include "engine/ui/ui.h"

namespace game {

namespace {
// The pulse shrinks the widget by this much on both axes.
constexpr float kPulseAmount = -0.5f;
// A pop with no start scale of its own starts this much smaller than the widget.
constexpr float kPopShrink = 0.5f;
// The fade in ends this much before the widget's other tweens, so the widget is opaque as it lands.
constexpr float kFadeLead = 0.1f;
// CallWithReverse leaves this long after the entrance has finished.
constexpr float kStayAfterEntrance = 1.0f;
// The exit leaves one canvas unit past the rest, whatever the entrance's offset was.
constexpr float kExitOffset = 1.0f;
}  // namespace

// Plays a widget's entrance and exit as tweens on its own game object, with the flags choosing
// which tweens run. Awake has to come first: it fills in the defaults, records a slide's rest
// coordinate in _val and shifts the widget away from it. CallStart or Call then brings the widget
// in, and Reverse takes it out. A fade goes through ValueTo, which feeds numbers to TextFade or
// SpriteFade; these write the opacity, and a completion method sets the final value.
CS_DEFINE_TYPE(MoveUIBase, engine::Behaviour)
void MoveUIBase::Reflect(engine::TypeBuilder<MoveUIBase>& t) {
    // The tween callbacks and Invoke refer to the methods bound here by plain strings, so a
    // renamed method has to change in both places.
    t.Field("xDir", &MoveUIBase::xDir)
        .Field("yDir", &MoveUIBase::yDir)
        .Field("left", &MoveUIBase::left)
        .Field("up", &MoveUIBase::up)
        .Field("scale", &MoveUIBase::scale)
        .Field("popup", &MoveUIBase::popup)
        .Field("directPlay", &MoveUIBase::directPlay)
        .Field("time", &MoveUIBase::time)
        .Field("delay", &MoveUIBase::delay)
        .Field("revdelay", &MoveUIBase::revdelay)
        .Field("alphaVal", &MoveUIBase::alphaVal)
        .Field("_val", &MoveUIBase::_val)
        .Field("effectType", &MoveUIBase::effectType)
        .Field("loopType", &MoveUIBase::loopType)
        .Field("addValue", &MoveUIBase::addValue)
        .Field("_pos", &MoveUIBase::_pos)
        .Field("alphaFade", &MoveUIBase::alphaFade)
        .Field("moveToPos", &MoveUIBase::moveToPos)
        .Field("IsText", &MoveUIBase::IsText)
        .Field("_textColor", &MoveUIBase::_textColor)
        .Method("CallStart", &MoveUIBase::CallStart)
        .Method("Call", &MoveUIBase::Call)
        .Method("Reverse", &MoveUIBase::Reverse)
        .Method("CallWithReverse", &MoveUIBase::CallWithReverse)
        .Method("TextFade", &MoveUIBase::TextFade)
        .Method("SpriteFade", &MoveUIBase::SpriteFade)
        .Method("OnTextFadeComplete", &MoveUIBase::OnTextFadeComplete)
        .Method("OnSpriteFadeComplete", &MoveUIBase::OnSpriteFadeComplete)
        .Method("OnTextFadeReverseComplete", &MoveUIBase::OnTextFadeReverseComplete)
        .Method("OnSpriteFadeReverseComplete", &MoveUIBase::OnSpriteFadeReverseComplete);
}

void MoveUIBase::Awake() {
    engine::Transform* t = transform();
    // Zero counts as unset: a widget with an x scale of 1 pops from 0.5. This runs before the
    // slides store their rest coordinate in the same field; afterwards, a rest coordinate of 0
    // would be mistaken for unset.
    if (_val == 0.0f) _val = t->localScale().x - kPopShrink;
    if (addValue == 0) addValue = 1;
    if (alphaVal == 0.0f) alphaVal = 1.0f;
    if (time == 0.0f) time = 1.0f;
    if (xDir) {
        engine::Vector3 p = t->localPosition();
        _val = p.x;
        // With left set, a rest x of 120 and an addValue of 300, the widget waits at -180 while
        // _val keeps 120 for Call to return to.
        p.x += left ? -static_cast<float>(addValue) : static_cast<float>(addValue);
        t->SetLocalPosition(p);
    }
    if (yDir) {
        engine::Vector3 p = t->localPosition();
        _val = p.y;
        p.y += up ? static_cast<float>(addValue) : -static_cast<float>(addValue);
        t->SetLocalPosition(p);
    }
    // Comes after the shifts, so that the slide has a distance to cover, and after the defaults,
    // so that the tweens get a usable time.
    if (directPlay) CallStart();
    if (IsText && alphaFade) {
        if (auto* text = GetComponent<engine::Text>())
            text->color = {_textColor.r, _textColor.g, _textColor.b, 0.0f};
    } else if (auto* image = GetComponent<engine::Image>()) {
        _textColor = image->color;
    }
}

engine::TweenOptions MoveUIBase::Options(float startDelay) const {
    engine::TweenOptions o;
    o.time = time;
    o.delay = startDelay;
    o.ease = effectType;
    o.loop = loopType;
    return o;
}

void MoveUIBase::CallStart() {
    if (popup) engine::Tween::ScaleFrom(gameObject(), {_val, _val, 1.0f}, Options(delay));
    if (scale) engine::Tween::ScaleAdd(gameObject(), {kPulseAmount, kPulseAmount, 0.0f}, Options(delay));
    if (alphaFade) {
        engine::TweenOptions o = Options(delay);
        // A time of 1 fades over 0.9. The clamp keeps a time shorter than the lead, such as 0.05,
        // from giving a negative duration.
        o.time = std::max(0.0f, time - kFadeLead);
        // The fade runs once even when the other tweens loop, so that it reaches its completion
        // method.
        o.loop = engine::LoopType::None;
        o.onUpdate = IsText ? "TextFade" : "SpriteFade";
        o.onComplete = IsText ? "OnTextFadeComplete" : "OnSpriteFadeComplete";
        engine::Tween::ValueTo(gameObject(), Opacity(), alphaVal, o);
    }
    if (moveToPos) engine::Tween::MoveTo(gameObject(), {_pos.x, _pos.y, _pos.z}, Options(delay));
    // A fading widget does not start its slide from here; that takes a separate Call.
    if (!alphaFade) Call();
}

void MoveUIBase::Call() {
    if (xDir) engine::Tween::MoveTo(gameObject(), {.x = _val}, Options(delay));
    if (yDir) engine::Tween::MoveTo(gameObject(), {.y = _val}, Options(delay));
}

// Undoes only the slide and the fade; the pop, the pulse and the move to _pos have no exit. A
// widget resting at x 120 with left set goes to 119.
void MoveUIBase::Reverse() {
    if (xDir)
        engine::Tween::MoveTo(gameObject(), {.x = left ? _val - kExitOffset : _val + kExitOffset},
                              Options(revdelay));
    if (yDir)
        engine::Tween::MoveTo(gameObject(), {.y = up ? _val + kExitOffset : _val - kExitOffset},
                              Options(revdelay));
    if (alphaFade) {
        engine::TweenOptions o = Options(revdelay);
        o.loop = engine::LoopType::None;
        o.onUpdate = IsText ? "TextFade" : "SpriteFade";
        o.onComplete = IsText ? "OnTextFadeReverseComplete" : "OnSpriteFadeReverseComplete";
        // Starts from the opacity at the moment of the call, so an exit requested when the widget
        // is at 0.4 fades from 0.4 instead of jumping to full first.
        engine::Tween::ValueTo(gameObject(), Opacity(), 0.0f, o);
    }
}

void MoveUIBase::CallWithReverse() {
    Call();
    // With a time of 1 and no delay, Reverse is called 2 seconds from now, and revdelay then holds
    // its tweens back further.
    Invoke("Reverse", time + kStayAfterEntrance);
}

// IsText alone decides which component is read. If that component is absent the result is 1, so
// the fade tweens still get a valid start value.
float MoveUIBase::Opacity() const {
    if (IsText) {
        if (const auto* text = GetComponent<engine::Text>()) return text->color.a;
    } else if (const auto* image = GetComponent<engine::Image>()) {
        return image->color.a;
    }
    return 1.0f;
}

// Only the opacity changes: the widget keeps its red, green and blue.
void MoveUIBase::SetOpacity(float value) {
    if (IsText) {
        if (auto* text = GetComponent<engine::Text>()) text->color.a = value;
    } else if (auto* image = GetComponent<engine::Image>()) {
        image->color.a = value;
    }
}

void MoveUIBase::TextFade(float value) {
    SetOpacity(value);
}
void MoveUIBase::SpriteFade(float value) {
    SetOpacity(value);
}
// Writes the exact target, so the final opacity does not depend on the last value the tween passed
// to the update method.
void MoveUIBase::OnTextFadeComplete() {
    SetOpacity(alphaVal);
}
void MoveUIBase::OnSpriteFadeComplete() {
    SetOpacity(alphaVal);
}
void MoveUIBase::OnTextFadeReverseComplete() {
    SetOpacity(0.0f);
}
void MoveUIBase::OnSpriteFadeReverseComplete() {
    SetOpacity(0.0f);
}

}  // namespace game
