#pragma once
// AdsManager: the application's advertising service, created in the first scene and
// kept across scene changes. Stand-in until the Application shell issue: it logs the
// requests in order and shows nothing; the two ad networks come with the real one.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"

class AdsManager : public engine::Behaviour {
    ENGINE_COMPONENT(AdsManager)
public:
    static inline engine::Handle<AdsManager> Instance;

    std::vector<std::string> calls;  // requests, by operation name, in order

    void Awake() override { Instance = this; }

    void ShowVideoAd() { calls.emplace_back("ShowVideoAd"); }
    void showInterstitial() { calls.emplace_back("showInterstitial"); }
    void HideBanner() { calls.emplace_back("HideBanner"); }
};
