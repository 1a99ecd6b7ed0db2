import QtQuick
import Velari.Shell

// A month of days: the month and its arrows, the day names from the locale's first day, six
// weeks of days. Marked days can be tapped; the others are dimmed. A swipe pages as the arrows do.
Item {
    id: calendar
    required property MonthCalendarView view
    implicitWidth: 290
    implicitHeight: 250

    component Arrow: Text {
        signal clicked()
        width: 44; height: 32
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        color: Theme.color("ColorCalendarMonthKey")
        font.pixelSize: 28
        MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
    }

    readonly property real cellWidth: width / 7
    readonly property real cellHeight: (height - header.height - names.height) / 6

    Item {
        id: header
        width: parent.width
        height: 32
        Text {
            objectName: "monthTitle"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: calendar.view.monthTitle
            color: Theme.color("ColorCalendarMonthKey")
            font: Theme.font("FontLargeBoldKey")
        }
        Arrow { objectName: "previousMonth"; text: "‹"; onClicked: calendar.view.showPreviousMonth() }
        Arrow { objectName: "nextMonth"; x: calendar.width - width; text: "›"; onClicked: calendar.view.showNextMonth() }
    }

    Row {
        id: names
        y: header.height
        height: 18
        Repeater {
            model: calendar.view.weekdayNames
            delegate: Text {
                required property string modelData
                width: calendar.cellWidth; height: names.height
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: modelData
                color: Theme.color("ColorGrey_111_key")
                font: Theme.font("FontSmallKey")
            }
        }
    }

    Grid {
        objectName: "days"
        y: header.height + names.height
        columns: 7
        Repeater {
            model: calendar.view
            delegate: Item {
                id: cell
                required property int index
                required property int day
                required property bool inMonth
                required property bool marked
                required property bool today
                required property bool selected
                width: calendar.cellWidth; height: calendar.cellHeight
                opacity: inMonth ? 1 : 0.4
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 1
                    radius: 3
                    color: cell.selected ? Theme.color("ColorHighlightKey")
                         : cell.marked ? Theme.color("ColorCalendarDayKey")
                         : Theme.color("ColorGray_243_Key")
                    border.width: cell.today && !cell.selected ? 2 : 0
                    border.color: Theme.color("ColorHighlightKey")
                }
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: cell.day
                    color: cell.selected ? Theme.color("ColorWhiteKey")
                         : cell.marked ? Theme.color("ColorCalendarMonthKey")
                         : Theme.color("ColorGray_170_Key")
                    font: cell.marked || cell.today ? Theme.font("FontNormalBoldKey") : Theme.font("FontNormalKey")
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.marked
                    onClicked: calendar.view.selectCell(cell.index)
                }
            }
        }
    }

    // A swipe of more than 40 points pages on release.
    DragHandler {
        property real swept: 0
        target: null
        yAxis.enabled: false
        onTranslationChanged: if (active) swept = translation.x
        onActiveChanged: {
            if (active)
                return
            if (swept < -40)
                calendar.view.showNextMonth()
            else if (swept > 40)
                calendar.view.showPreviousMonth()
            swept = 0
        }
    }
}
