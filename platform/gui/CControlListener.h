// Told by a control when the user changes its value, and when a mouse gesture on it starts
// and ends (so that an editor can bracket the automation it reports to its host).
#pragma once

class CControl;
class CDrawContext;

class CControlListener
{
public:
    virtual ~CControlListener() = default;
    // context may be null.
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    virtual void controlBeginEdit(CControl* /*control*/) {}
    virtual void controlEndEdit(CControl* /*control*/) {}
};
