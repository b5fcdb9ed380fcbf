// CButton: a button control of a dialog, bound to it with DDX_Control.
#pragma once

#include "winframe/wnd.h"

class CButton : public CWnd {};
