// A listener that writes down what controls tell it, in order.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/CControl.h"
#include "platform/gui/CControlListener.h"

struct RecordingListener : CControlListener
{
    struct Event
    {
        char kind; // 'b' begin, 'v' value, 'e' end
        long tag;
        float value;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;

    void valueChanged(CDrawContext*, CControl* c) override { events.push_back({'v', c->getTag(), c->getValue()}); }
    void controlBeginEdit(CControl* c) override { events.push_back({'b', c->getTag(), c->getValue()}); }
    void controlEndEdit(CControl* c) override { events.push_back({'e', c->getTag(), c->getValue()}); }

    std::vector<float> values() const
    {
        std::vector<float> v;
        for (const Event& e : events) {
            if (e.kind == 'v') {
                v.push_back(e.value);
            }
        }
        return v;
    }
    // "bvve": the kinds in order.
    std::string kinds() const
    {
        std::string s;
        for (const Event& e : events) {
            s += e.kind;
        }
        return s;
    }
};
