// The demo: one control of each kind, where the editor puts its like, over the real
// background. The knob's value shows in the display, and the key steps the type labels,
// so that a click or a drag changes the picture as it would in the editor.
#include <cstdio>

#include "platform/gui/BmpDecoder.h"
#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/os/BitmapResource.h"
#include "tools/tensora-snapshot/SnapshotScene.h"

namespace {

enum DemoTag : long
{
    kKnobTag = 0,
    kKeyTag = 1,
    kLabelsTag = 2,
    kSliderTag = 3,
    kAboutTag = 4,
    kDisplayTag = 5,
};

// A bitmap of the module, or a reason why it is not there.
CBitmap* loadBitmap(int id, std::string& error)
{
    auto* bitmap = new CBitmap(id);
    if (!bitmap->isLoaded()) {
        const BitmapResourceBytes bytes = findBitmapResource(id);
        DecodedBmp decoded;
        const BmpStatus status = decodeBmp(bytes.data, bytes.size, decoded);
        error = "bitmap " + std::to_string(id) +
                (bytes.data == nullptr ? std::string(" is not in the module")
                                       : std::string(" does not decode: ") + describeBmpStatus(status));
        bitmap->forget();
        return nullptr;
    }
    return bitmap;
}

class DemoScene final : public SnapshotScene, private CControlListener
{
public:
    ~DemoScene() override { frame_.reset(); } // the controls go while their listener is whole

    bool build(std::string& error, int uiScalePercent)
    {
        const int ids[] = {1000, 1008, 1004, 1005, 1007, 1006, 1009};
        CBitmap* b[7] = {};
        for (int i = 0; i < 7; ++i) {
            b[i] = loadBitmap(ids[i], error);
            if (b[i] == nullptr) {
                for (CBitmap* loaded : b) {
                    if (loaded != nullptr) {
                        loaded->forget();
                    }
                }
                return false;
            }
        }
        frame_ = std::make_unique<CFrame>(CRect{0, 0, 400, 300}, nullptr, nullptr, uiScalePercent);
        frame_->setBackground(b[0]);

        knob = new CAnimKnob({47, 25, 75, 53}, this, kKnobTag, 61, b[1]->getHeight() / 61, b[1]);
        key = new CKickButton({185, 160, 215, 175}, this, kKeyTag, b[2]->getHeight() / 2, b[2]);
        labels = new CMovieBitmap({180, 180, 220, 200}, nullptr, kLabelsTag, 5, b[3]->getHeight() / 5, b[3]);
        slider = new CVerticalSlider({325, 160, 355, 260}, this, kSliderTag, 162, 237, b[5], b[4], {}, kBottom);
        slider->setOffsetHandle({2, 0});
        slider->setFreeClick(true);
        about = new CSplashScreen({115, 80, 400, 130}, this, kAboutTag, b[6], {75, 35, 325, 265});
        display = new CParamDisplay({35, 55, 85, 70});
        display->setTag(kDisplayTag);
        display->setFont(kNormalFontSmall);
        display->setFontColor(kWhiteCColor);
        display->setBackColor(kBlackCColor);
        for (CBitmap* bitmap : b) {
            bitmap->forget();
        }
        for (CView* view : std::initializer_list<CView*>{knob, display, key, labels, slider, about}) {
            frame_->addView(view);
        }
        knob->setValue(0.5f);
        display->setValue(0.5f);
        slider->setValue(0.8f);
        frame_->drawDirty();
        return true;
    }

    CFrame& frame() override { return *frame_; }

    bool set(long index, float value, std::string& error) override
    {
        CControl* control = byTag(index);
        if (control == nullptr) {
            error = "the demo has no control with index " + std::to_string(index) + " (--list shows them)";
            return false;
        }
        control->setValue(value);
        return true;
    }

    void idle() override { frame_->idle(); }

    void list(std::FILE* out) const override
    {
        const struct
        {
            const CControl* control;
            const char* kind;
        } rows[] = {{knob, "CAnimKnob"},        {key, "CKickButton"},     {labels, "CMovieBitmap"},
                    {slider, "CVerticalSlider"}, {about, "CSplashScreen"}, {display, "CParamDisplay"}};
        for (const auto& row : rows) {
            const CRect& r = row.control->getViewSize();
            std::fprintf(out, "%ld %s (%d, %d)-(%d, %d) %g\n", row.control->getTag(), row.kind, r.left, r.top, r.right,
                         r.bottom, static_cast<double>(row.control->getValue()));
        }
    }

private:
    CControl* byTag(long tag) const
    {
        for (CControl* c : std::initializer_list<CControl*>{knob, key, labels, slider, about, display}) {
            if (c->getTag() == tag) {
                return c;
            }
        }
        return nullptr;
    }

    void valueChanged(CDrawContext* /*context*/, CControl* control) override
    {
        if (control == knob) {
            display->setValue(knob->getValue());
        } else if (control == key && key->getValue() == 1.0f) {
            // Step the labels as the type key steps the input type: 0, 0.3, 0.5, 0.7, 0.
            static constexpr float kSteps[] = {0.0f, 0.3f, 0.5f, 0.7f};
            step = (step + 1) % 4;
            labels->setValue(kSteps[step]);
        }
    }

    std::unique_ptr<CFrame> frame_;
    CAnimKnob* knob = nullptr;
    CKickButton* key = nullptr;
    CMovieBitmap* labels = nullptr;
    CVerticalSlider* slider = nullptr;
    CSplashScreen* about = nullptr;
    CParamDisplay* display = nullptr;
    int step = 0;
};

} // namespace

std::unique_ptr<SnapshotScene> makeDemoScene(std::string& error, int uiScalePercent)
{
    auto scene = std::make_unique<DemoScene>();
    if (!scene->build(error, uiScalePercent)) {
        return nullptr;
    }
    return scene;
}
