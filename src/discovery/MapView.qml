import QtQuick
import Velari.Shell
import Velari.Discovery

// The event's map; white without a position.
Rectangle {
    id: view
    required property MapController controller
    color: "white"
}
