// The ads module: the simulated networks, their event delivery and the card over the game.
#include "engine/ads/ads_module.h"

#include <cassert>
#include <cmath>

#include "engine/ads/detail/ad_card_view.h"
#include "engine/ads/detail/desktop_networks.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace engine::ads {

// Follows the registration that AdsModule's constructor makes and its destructor clears, so the
// result must not be kept beyond the module's life.
Networks* Current() {
    AdsModule* m = Services().ads;
    return m ? &m->networks() : nullptr;
}

std::string IronSourceError::ToString() const { return "code " + std::to_string(code) + ": " + description; }

// Owns the simulated networks and the single card they share. The members' order matters: settings
// is filled before sim is built from it, and the networks, made from sim, are destroyed before it.
struct AdsModule::Impl final : Networks {
    AdsSettings settings;
    detail::Simulator sim;
    std::unique_ptr<AdMob> admobNet;
    std::unique_ptr<IronSource> ironSourceNet;
    std::unique_ptr<AudienceNetwork> facebookNet;
    std::unique_ptr<VeyraAds> veyraNet;

    // The card now showing.
    CardState card;
    detail::CardCallbacks callbacks;
    detail::AdCardView view;
    bool openPending = false;  // the opening is told on the first held frame
    // Used only by the scripted viewer; settled when the card opens and kept until it goes.
    bool viewerWatches = true;
    // The master volume found when the card opened, put back when it closes or when the module is
    // destroyed under it.
    float volumeBefore = 1.0f;
    // Whether a card was up when PollInput began; it stays set for the rest of a frame in which
    // the card closes.
    bool heldThisFrame = false;

    explicit Impl(AdsSettings s) : settings(std::move(s)), sim(settings.environment, settings.seed) {
        admobNet = detail::MakeDesktopAdMob(sim);
        ironSourceNet = detail::MakeDesktopIronSource(sim);
        facebookNet = detail::MakeDesktopAudienceNetwork(sim);
        veyraNet = detail::MakeDesktopVeyra(sim);
        // Hands the simulator a way to open a card. The lambda keeps this, which stays valid
        // because Impl lives on the heap behind impl_ and does not move.
        sim.openCard = [this](Network n, Format f, detail::CardCallbacks c) { return Open(n, f, std::move(c)); };
    }

    AdMob& admob() override { return *admobNet; }
    IronSource& ironSource() override { return *ironSourceNet; }
    AudienceNetwork& audienceNetwork() override { return *facebookNet; }
    VeyraAds& veyra() override { return *veyraNet; }

    const CardTiming& timing() const { return settings.environment.card; }

    // Puts up the card but leaves the pause and the opened callback to RunCard, so the caller gets
    // its answer before either happens. False means another card is showing, and that card and its
    // callbacks stay untouched.
    bool Open(Network n, Format f, detail::CardCallbacks c) {
        if (card.showing) return false;
        card = {};
        card.showing = true;
        card.network = n;
        card.format = f;
        callbacks = std::move(c);
        viewerWatches = f == Format::Rewarded ? sim.DrawWatches(n) : true;
        Refresh();
        // Silenced at once: the ad covers the game from this frame on.
        volumeBefore = AudioSystem::masterVolume();
        AudioSystem::SetMasterVolume(0.0f);
        view.Show(card);
        openPending = true;
        Log::Info("ad card: ", NetworkBrandName(n), f == Format::Rewarded ? " rewarded video" : " interstitial",
                  " shown");
        return true;
    }

    // Derives the button and countdown from the elapsed time. With a 5 s video, 0.2 s in shows 5
    // and 4.5 s in shows 1, as the remainder is rounded up; past the end it stays at 0.
    void Refresh() {
        const CardTiming& t = timing();
        if (card.format == Format::Rewarded) {
            card.closeShown = card.videoDone;
            card.countdown = std::max(0, static_cast<int>(std::ceil(t.videoLength - card.seconds)));
        } else {
            card.closeShown = card.seconds >= t.closeAfter;
        }
    }

    void Close() {
        // A card closed before its first held frame has still been opened, and says so first.
        if (openPending) DeliverOpening();
        // The opened handler may itself have closed the card, in which case the work below is
        // already done.
        if (!card.showing) return;
        // Only a rewarded video sets videoDone, so an interstitial passes false to the closed
        // callback.
        const bool completed = card.videoDone;
        card.showing = false;
        view.Hide();
        AudioSystem::SetMasterVolume(volumeBefore);
        if (World* w = World::CurrentOrNull()) w->SendApplicationPause(false);
        Log::Info("ad card: ", NetworkBrandName(card.network), completed || card.format == Format::Interstitial ? " closed" : " skipped");
        // The network's close comes last: its handler may ask for the next ad at once.
        auto closed = std::move(callbacks.closed);
        // Emptied before the callback is raised, since a new card opened from inside it stores its
        // own callbacks here.
        callbacks = {};
        detail::Raise(closed, completed);
    }

    bool PressClose() {
        if (!card.showing || !card.closeShown) return false;
        Close();
        return true;
    }
    // Open to a rewarded video only while it is running; once it is done, PressClose takes over.
    bool PressSkip() {
        if (!card.showing || card.format != Format::Rewarded || card.videoDone) return false;
        Close();
        return true;
    }

    // The flag is cleared first, so a handler that closes the card does not bring the opening
    // round a second time.
    void DeliverOpening() {
        openPending = false;
        if (World* w = World::CurrentOrNull()) w->SendApplicationPause(true);
        detail::Raise(callbacks.opened);
    }

    // One held frame of the card. The first delivers the opening and adds no time, so the card's
    // clock starts at 0 on that frame and counts from the next.
    void RunCard(float dt) {
        if (openPending) {
            DeliverOpening();
            if (!card.showing) return;
        } else {
            card.seconds += dt;
        }
        const CardTiming& t = timing();
        if (card.format == Format::Rewarded && !card.videoDone && card.seconds >= t.videoLength) {
            // Set before the callback, so completion is told once and a skip attempted from the
            // handler is refused.
            card.videoDone = true;
            detail::Raise(callbacks.videoCompleted);
        }
        Refresh();
        // Presses come after Refresh, so a tap counts on the very frame the close button becomes
        // due. The second test covers a card closed from inside a handler.
        if (TakePresses() || !card.showing) return;
        if (settings.scriptedViewer) Viewer();
        if (card.showing) view.Update(card);
    }

    // Fingers (the mouse is one) and the back key; true when the card closed.
    bool TakePresses() {
        InputSystem* input = InputSystem::Current();
        if (!input) return false;
        for (const Touch& touch : input->touches()) {
            // Only a new touch counts; a finger already down when the card came up presses
            // nothing.
            if (touch.phase != TouchPhase::Began) continue;
            switch (view.At(touch.position)) {
                case detail::AdCardView::Part::Close:
                    if (PressClose()) return true;
                    break;
                case detail::AdCardView::Part::Skip:
                    if (PressSkip()) return true;
                    break;
                case detail::AdCardView::Part::Advert: detail::Raise(callbacks.clicked); break;
                case detail::AdCardView::Part::None: break;
            }
        }
        // Back closes what may be closed and skips a video still running; it never reaches the game.
        if (input->backKeyDown()) return PressClose() || PressSkip();
        return false;
    }

    // Acts through the same presses as a finger, under the same rules. With the default timings an
    // interstitial closes at 3 + 1 = 4 s, a watched video at 5 + 1 = 6 s, and a skipper leaves at
    // 2 s.
    void Viewer() {
        const CardTiming& t = timing();
        if (card.format == Format::Interstitial) {
            if (card.seconds >= t.closeAfter + t.viewerCloseAfter) PressClose();
        } else if (!viewerWatches) {
            if (card.seconds >= t.viewerSkipAfter) PressSkip();
        } else if (card.videoDone && card.seconds >= t.videoLength + t.viewerCloseAfter) {
            PressClose();
        }
    }
};

AdsModule::AdsModule(AdsSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {
    assert(!Services().ads && "one AdsModule at a time");
    Services().ads = this;
}

AdsModule::~AdsModule() {
    // Without this the game would stay muted, as Open set the master volume to 0. The card's
    // callbacks are not raised here.
    if (impl_->card.showing) AudioSystem::SetMasterVolume(impl_->volumeBefore);
    if (Services().ads == this) Services().ads = nullptr;
}

AdsModule* AdsModule::Current() { return Services().ads; }
Networks& AdsModule::networks() { return *impl_; }
const AdEnvironment& AdsModule::environment() const { return impl_->settings.environment; }

// Runs on unscaled time, so a game with its time scale at 0 does not stop the card. The simulator
// advances first, and a card opened during that step gets its first RunCard in the same call.
void AdsModule::PollInput() {
    Impl& m = *impl_;
    m.heldThisFrame = m.card.showing;
    const float dt = Time::unscaledDeltaTime();
    m.sim.Advance(dt);
    if (m.card.showing) m.RunCard(dt);
}

// Outlasts CoversScreen by the rest of the frame: after a card closes in PollInput this stays true
// until the next PollInput, so the press that closed it is not also played by the game.
bool AdsModule::HoldsFrame() const { return impl_->heldThisFrame || impl_->card.showing; }
bool AdsModule::CoversScreen() const { return impl_->card.showing; }
CardState AdsModule::card() const { return impl_->card; }
bool AdsModule::PressClose() { return impl_->PressClose(); }
bool AdsModule::PressSkip() { return impl_->PressSkip(); }

}  // namespace engine::ads
