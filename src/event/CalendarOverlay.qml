import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Event

// The day calendar over the whole screen: it fades in (0.8 s) when the bar shows it and out
// (0.5 s) when it closes.
Item {
    id: cover
    required property EventController controller
    readonly property CalendarView calendar: controller.buttonBarView.calendarView
    objectName: "calendarOverlay"
    opacity: 0
    visible: opacity > 0

    states: State {
        name: "shown"
        when: cover.calendar !== null && cover.calendar.shown
        PropertyChanges { target: cover; opacity: 1 }
    }
    transitions: [
        Transition { to: "shown"; NumberAnimation { property: "opacity"; duration: 800; easing.type: Easing.OutQuad } },
        Transition { from: "shown"; NumberAnimation { property: "opacity"; duration: 500; easing.type: Easing.OutQuad } }
    ]

    component PanelButton: Item {
        id: button
        required property rect frame
        required property string title
        required property bool loading
        required property bool hidden
        required property bool enabledNow
        signal tapped()
        x: frame.x; y: frame.y; width: frame.width; height: frame.height
        BorderImage {
            anchors.fill: parent
            visible: !button.hidden
            opacity: button.enabledNow ? 1 : 0.5
            border { left: 4; right: 4 }
            source: "image://skin/ImageBGButtonSCKey"
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: button.title
                color: Theme.color("ColorWhiteKey")
                font: Theme.font("FontNormalBoldKey")
            }
            MouseArea {
                anchors.fill: parent
                enabled: button.enabledNow
                onClicked: button.tapped()
            }
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 24; height: 24
            running: button.loading
            visible: running
        }
    }

    // Black at 40 %; it takes every touch that misses the panel.
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.4
        MouseArea { anchors.fill: parent }
    }

    // A soft black shadow, three points wide.
    Repeater {
        model: 3
        Rectangle {
            required property int index
            anchors.fill: panel
            anchors.margins: -(index + 1)
            radius: 4 + index + 1
            color: "black"
            opacity: 0.27
        }
    }
    Rectangle {
        id: panel
        objectName: "calendarPanel"
        x: 10; y: 40
        width: parent.width - 20
        height: parent.height - 125
        radius: 4
        color: Theme.color("ColorBGCalendarViewKey")
        MouseArea { anchors.fill: parent }

        Text {
            objectName: "calendarTitle"
            y: 8
            width: parent.width; height: 18
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: cover.calendar ? cover.calendar.title : ""
            color: Theme.color("ColorBlackKey")
            font: Theme.font("FontLargeBoldKey")
        }
        Loader {
            x: 4; y: 30
            width: 290; height: 250
            active: cover.calendar !== null
            sourceComponent: MonthCalendar {
                view: cover.calendar.calendarController.calendar
            }
        }
        PanelButton {
            objectName: "abandonButton"
            frame: cover.calendar ? cover.calendar.abandonFrame : Qt.rect(0, 0, 0, 0)
            title: cover.calendar ? cover.calendar.buttonTitles[0] : ""
            loading: cover.calendar !== null && cover.calendar.abandonLoading
            hidden: cover.calendar === null || cover.calendar.abandonHidden
            enabledNow: cover.calendar !== null && cover.calendar.abandonEnabled
            onTapped: cover.calendar.abandon()
        }
        PanelButton {
            objectName: "confirmButton"
            frame: cover.calendar ? cover.calendar.confirmFrame : Qt.rect(0, 0, 0, 0)
            title: cover.calendar ? cover.calendar.buttonTitles[1] : ""
            loading: cover.calendar !== null && cover.calendar.confirmLoading
            hidden: cover.calendar === null || cover.calendar.confirmHidden
            enabledNow: cover.calendar !== null && cover.calendar.confirmEnabled
            onTapped: cover.calendar.confirm()
        }
    }
    SkinImage {
        objectName: "calendarCancel"
        x: 4; y: 30
        key: "ImageButtonCancelKey"
        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: cover.calendar.cancel() }
    }
    SkinImage {
        x: panel.x + 225
        y: panel.y + panel.height
        visible: cover.calendar !== null && cover.calendar.hasArrow
        key: "ImageCalendarArrowKey"
    }
}
