import QtQuick
import Velari.Shell
import Velari.Storage
import Velari.Discovery

// An event row: the card with badge, title, poster, time, address, category, counts, time left
// and status stamp, all as the row's cell says.
Item {
    id: row
    required property int index
    readonly property VELTableView table: ListView.view.table
    width: 320
    height: 156

    EventListCell { id: cell }
    Component.onCompleted: table.prepareCell(cell, index)
    ListView.onReused: table.prepareCell(cell, index)

    component Line: Text {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.color("ColorGrey_111_key")
        font: Theme.font("FontSmallKey")
    }

    BorderImage {
        x: 8; y: 8; width: 304; height: 140
        source: "image://skin/ImageBGEventListKey"
        border { left: 4; right: 4; top: 4; bottom: 4 }
        opacity: row.table.selectedRow === row.index ? 0.7 : 1
    }
    // The participation-day badge: year and month on its band, the day (or a word) on its body.
    Image {
        x: 16; y: 12; width: 40; height: 34
        visible: cell.badgeVisible
        source: visible ? "image://skin/" + cell.badgeImageKey : ""
        Text {
            textFormat: Text.PlainText
            width: parent.width; y: 4; height: 10
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            visible: cell.yearMonthVisible
            text: cell.yearMonthText
            color: Theme.color(cell.monthColorKey)
            font: Theme.font("FontNeueVerySmallBoldKey")
        }
        Text {
            textFormat: Text.PlainText
            x: 2; y: 14; width: parent.width - 4; height: parent.height - 14
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            text: cell.dayText
            color: Theme.color(cell.dayColorKey)
            font: Theme.font(cell.dayFontKey)
        }
    }
    Text {
        textFormat: Text.PlainText
        x: cell.titleFrame.x; y: cell.titleFrame.y
        width: cell.titleFrame.width; height: cell.titleFrame.height
        elide: Text.ElideRight
        text: cell.titleText
        color: Theme.color("ColorGray_51_Key")
        font: Theme.font("FontNormalBoldKey")
    }
    VELImageView {
        x: 238; y: 40; width: 66; height: 100
        placeholder: "image://skin/ImageHolderKey"
        imageUrl: cell.posterUrl
    }
    Image {
        x: 226; y: 30
        visible: cell.stampImageKey !== ""
        source: visible ? "image://skin/" + cell.stampImageKey : ""
    }
    Item {
        x: 8; y: 34; width: 222; height: 110
        Image { x: 8; y: cell.timeFrame.y; width: 12; height: 12; source: "image://skin/ImageTimeIconKey" }
        Line {
            x: cell.timeFrame.x; y: cell.timeFrame.y
            width: cell.timeFrame.width; height: cell.timeFrame.height
            text: cell.timeText
        }
        Image { x: 8; y: cell.timeFrame.y + 20; width: 12; height: 12; source: "image://skin/ImageAddressIconKey" }
        Line { x: 25; y: cell.timeFrame.y + 20; width: 180; height: 14; text: cell.addressText }
        Image {
            x: 8; y: cell.timeFrame.y + 40; width: 12; height: 12
            visible: cell.hasCategoryLabel
            source: visible ? "image://skin/ImageCategoryIconKey" : ""
        }
        Line {
            x: 25; y: cell.timeFrame.y + 40; width: 180; height: 14
            visible: cell.hasCategoryLabel
            text: cell.categoryText
        }
        // The counts shrink to leave the time left its room when both are wide.
        Row {
            x: 8; y: 82
            transformOrigin: Item.Left
            scale: Math.min(1, (parent.width - x - timeLeftRow.width - 6) / implicitWidth)
            spacing: 3
            Text { id: wishers; textFormat: Text.PlainText; text: cell.wisherCountText; color: Theme.color("ColorEventHotCountKey"); font: Theme.font("FontNeueNormalBoldKey") }
            Line { text: cell.wisherLabel; anchors.baseline: wishers.baseline }
            Item { width: 6; height: 1 }
            Text { id: participants; textFormat: Text.PlainText; text: cell.participantCountText; color: Theme.color("ColorEventHotCountKey"); font: Theme.font("FontNeueNormalBoldKey") }
            Line { text: cell.participantLabel; anchors.baseline: participants.baseline }
        }
        Row {
            id: timeLeftRow
            anchors.right: parent.right; y: 82
            spacing: 2
            Text { id: timeLeft; textFormat: Text.PlainText; text: cell.timeLeftNumber; color: Theme.color("ColorEventHotCountKey"); font: Theme.font("FontNeueNormalBoldKey") }
            Line { text: cell.timeLeftLabel; anchors.baseline: timeLeft.baseline }
        }
    }
    // A tap, never the end of a drag across the list.
    TapHandler {
        enabled: row.ListView.view.rowsEnabled
        onTapped: row.table.selectRow(row.index)
    }
}
