-- wrk: every request signs the guest book (a form post), as bench/guestbook.sh measures it.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = "name=Benchmark+visitor&message=Hello+from+wrk%2C+a+message+of+a+usual+length+%3Cb%3Ebold%3C%2Fb%3E"
