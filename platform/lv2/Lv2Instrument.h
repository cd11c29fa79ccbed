// What the LV2 front end applies port values to (Lv2Controls.h): a VST 2.x plug-in through its
// record (the plug-in's DSP), or the control side that the LV2 window keeps for itself.
#pragma once

#include "platform/vst/VstAbi.h"

class Lv2Instrument
{
public:
    virtual void setParameter(VstInt32 index, float value) = 0;
    virtual float getParameter(VstInt32 index) = 0;
    virtual void setProgram(VstInt32 program) = 0;
    virtual VstInt32 getProgram() = 0;
    virtual VstInt32 programCount() = 0;
    // The present value of a quantity that Steps ports move, by which a refused step shows;
    // false when the instrument cannot tell (every step then counts as taken). Any thread, no
    // lock, no allocation.
    virtual bool readQuantity(VstInt32 quantity, double& value) = 0;

protected:
    ~Lv2Instrument() = default;
};

// A VST 2.x plug-in, through its record and the plug-in's own reader of quantities.
class Lv2EffectInstrument final : public Lv2Instrument
{
public:
    Lv2EffectInstrument(AEffect* effect, double (*read)(AEffect* effect, VstInt32 quantity))
        : effect(effect), read(read)
    {
    }

    void setParameter(VstInt32 index, float value) override { effect->setParameter(effect, index, value); }
    float getParameter(VstInt32 index) override { return effect->getParameter(effect, index); }
    void setProgram(VstInt32 program) override
    {
        effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    }
    VstInt32 getProgram() override
    {
        return static_cast<VstInt32>(effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f));
    }
    VstInt32 programCount() override { return effect->numPrograms; }
    bool readQuantity(VstInt32 quantity, double& value) override
    {
        if (read == nullptr) {
            return false;
        }
        value = read(effect, quantity);
        return true;
    }

private:
    AEffect* effect;
    double (*read)(AEffect* effect, VstInt32 quantity);
};
