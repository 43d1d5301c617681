#pragma once

namespace kit {

// How a presented controller is shown. Only fullScreen covers the presenter: its views leave the
// window and it gets the disappearance callbacks. overFullScreen fills the screen but leaves the
// presenter in place; pageSheet and formSheet are sheets over a presenter that stays visible;
// automatic is a page sheet, as on the platform's phones.
enum class ModalPresentationStyle { fullScreen, overFullScreen, pageSheet, formSheet, automatic };

}
