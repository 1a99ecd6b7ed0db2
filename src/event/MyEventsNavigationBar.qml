import QtQuick
import Velari.Shell
import Velari.Discovery
import Velari.Event

// The my-events screen's navigation bar: the three segments in the middle.
Item {
    id: bar
    required property MyEventsController controller

    SegmentedControlView {
        objectName: "myEventsSegments"
        anchors.centerIn: parent
        control: bar.controller.segmentedControl
    }
}
